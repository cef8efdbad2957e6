// The captions of the framed panels, laid out from constant tables: each
// table a count, a colour prefix and the point and text of every caption.
// Leading blanks in a text indent it under the line above.
#include <iterator>

#include "game/krav.h"
#include "platform/cp850.h"

namespace krav {

namespace {

constexpr Caption kRecordsRows[] = {
    {110, 50, cp850("VORTANEL")},
    {88, 60, cp850("RECORDES---MI GRAV PONTOS")},
};

constexpr Caption kTurbineRows[] = {
    {110, 50, cp850("VORTANEL")},
    {160, 60, cp850("--TURBINAS--")},
    {160, 66, cp850(" A  V  GRAPH")},
    {160, 98, cp850("------------")},
    {160, 105, cp850("A=ACELERAÇÃO")},
    {160, 112, cp850("V=VELOCIDADE")},
};

constexpr Caption kBriefingRows[] = {
    {110, 50, cp850("VORTANEL")},
    {89, 66, cp850("MISSÃO:-----------------")},
    {100, 76, cp850("A NASA INFORMOU QUE A")},
    {95, 86, cp850("APOLLO DEVERÁ POUSAR NO")},
    {117, 96, cp850("SEGUINTE LOCAL:")},
};

constexpr Caption kNewRecordRows[] = {
    {110, 50, cp850("VORTANEL")},
    {89, 66, cp850("    PARABÉNS ASTRONAUTA")},
    {89, 76, cp850(" VOCÊ ESTÁ ENTRE OS OITO")},
    {89, 86, cp850("  MELHORES ASTRONAUTAS")},
    {130, 96, cp850("DO MUNDO!")},
};

}  // namespace

const CaptionTable kRecordsCaptions{static_cast<int>(std::size(kRecordsRows)), "c11", kRecordsRows};
const CaptionTable kTurbineCaptions{static_cast<int>(std::size(kTurbineRows)), "c11", kTurbineRows};
const CaptionTable kBriefingCaptions{static_cast<int>(std::size(kBriefingRows)), "c11", kBriefingRows};
const CaptionTable kNewRecordCaptions{static_cast<int>(std::size(kNewRecordRows)), "c15", kNewRecordRows};

void drawCaptions(Krav& k, const CaptionTable& table) {
  k.p.drawPath(table.colourPrefix);
  // The row holds `count` entries; a count beyond them would read past the
  // row, so the entries present bound it.
  const std::size_t count = table.count > 0 ? static_cast<std::size_t>(table.count) : 0;
  for (std::size_t i = 0; i < count && i < table.entries.size(); ++i) {
    const Caption& c = table.entries[i];
    drawText(k, static_cast<float>(c.x), static_cast<float>(c.y), table.colourPrefix, c.text);
  }
}

}  // namespace krav
