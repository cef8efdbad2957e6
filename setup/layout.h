// The layout table of the setup program's windows: five rows of numbers and
// texts, read one field after another through a read cursor. A screen sets
// the cursor to the start of its own row and reads as many fields as its
// row format takes; reading goes on into the next row as the table lies.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace krav::setup {

struct LayoutField {
  bool isText = false;
  float number = 0;
  std::string_view text;  // code page 850
};

// The rows in the order they are stored.
enum class LayoutRow { Title, Menu, Goodbye, Calibration, Help };

class LayoutCursor {
 public:
  // A cursor at the start of the program's own table.
  LayoutCursor();
  // A cursor over another table whose rows start at `rowStarts`, in the
  // order of LayoutRow (tests use small tables of their own).
  LayoutCursor(std::span<const LayoutField> table, std::span<const std::size_t> rowStarts);

  // Moves the cursor to the start of a row.
  void restore(LayoutRow row);
  // The next field, which must be a number or a text; the cursor moves on.
  // Reading past the table or a field of the other kind is a fault of the
  // table and throws std::logic_error.
  float readNumber();
  std::string_view readText();
  int readWhole();
  std::size_t position() const { return position_; }

 private:
  const LayoutField& next();
  std::span<const LayoutField> table_;
  std::span<const std::size_t> rowStarts_;
  std::size_t position_ = 0;  // the start of the table: the title row
};

// The whole table, for tests that walk it.
std::size_t layoutFieldCount();
std::size_t layoutRowStart(LayoutRow row);

}  // namespace krav::setup
