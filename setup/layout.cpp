// The layout table of the setup program, as constant data, and its read
// cursor. Texts are stored as the screens expect them: the drawing trims
// blanks around titles and text-window lines, not around menu entries.
#include "setup/layout.h"

#include <iterator>
#include <stdexcept>

#include "platform/cp850.h"
#include "platform/numbers.h"

namespace krav::setup {

namespace {

constexpr LayoutField N(float value) { return LayoutField{false, value, {}}; }
constexpr LayoutField T(std::string_view text) { return LayoutField{true, 0, text}; }

constexpr LayoutField kLayout[] = {
    // title row (WindowRow): left, top, title, width, height
    N(1), N(1), T("VORTANEL - SETUP"), N(36), N(21),
    // menu row (MenuRow): left, top, title, hot keys, one entry per hot key
    N(-2), N(-4), T("M E N U"), T("VHS"), T("VELOCIDADE"), T("HELP"), T("SAIR"),
    // goodbye row (TextWindowRow): left, top, title, lineCount, waitMode, lines
    N(-2), N(-4), T(" SAIR"), N(2), N(5), T(" OBRIGADO POR JOGAR"), T("VORTANEL"),
    // calibration row (TextWindowRow)
    N(-1), N(-1), T(" VELOCIDADE"), N(9), N(-1),
    T("TENTE SINCRONIZAR"), T("O CIRCULO VERDE COM O VERMELHO"), T("UTILIZANDO AS TECLAS + E -"),
    T(" "), T(" "), T(" "),
    T("AJUSTANDO ASSIM O JOGO PARA A"), T("VELOCIDADE DO SEU COMPUTADOR"), T("PRESSIONE ENTER PARA SAIR"),
    // help row (TextWindowRow)
    N(-2), N(-2), T("HELP SETUP"), N(5), N(0),
    T(cp850("este setup existe para ajustar")), T(cp850("o programa ao seu computador")),
    T(cp850("os comandos e informações do jogo")), T(cp850("são descritos durante a")),
    T(cp850("apresentação do jogo")),
};

// Where each row starts, in the order of LayoutRow.
constexpr std::size_t kRowStart[] = {0, 5, 12, 19, 33};
static_assert(std::size(kLayout) == 43, "the rows and their starts must agree");

}  // namespace

std::size_t layoutFieldCount() { return std::size(kLayout); }

std::size_t layoutRowStart(LayoutRow row) { return kRowStart[static_cast<std::size_t>(row)]; }

LayoutCursor::LayoutCursor() : table_(kLayout), rowStarts_(kRowStart) {}

LayoutCursor::LayoutCursor(std::span<const LayoutField> table, std::span<const std::size_t> rowStarts)
    : table_(table), rowStarts_(rowStarts) {}

void LayoutCursor::restore(LayoutRow row) {
  const auto index = static_cast<std::size_t>(row);
  if (index >= rowStarts_.size()) throw std::logic_error("layout table: no such row");
  position_ = rowStarts_[index];
}

const LayoutField& LayoutCursor::next() {
  if (position_ >= table_.size()) throw std::logic_error("layout table: read past its last row");
  return table_[position_++];
}

float LayoutCursor::readNumber() {
  const LayoutField& field = next();
  if (field.isText) throw std::logic_error("layout table: a text where a number belongs");
  return field.number;
}

std::string_view LayoutCursor::readText() {
  const LayoutField& field = next();
  if (!field.isText) throw std::logic_error("layout table: a number where a text belongs");
  return field.text;
}

int LayoutCursor::readWhole() { return roundHalfEven(readNumber()); }

}  // namespace krav::setup
