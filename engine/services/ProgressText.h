#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The save's text: one `key=value` a line, ended by '\n'; the value is a decimal signed 32-bit
// integer (an optional '-' and digits, nothing else); a line starting with '#' is a comment; blank
// lines are ignored. A '\r' and spaces or tabs at the end of a line are tolerated. Keys are written
// sorted, after a header comment.
//
// In the text a key byte is written as it is when it is printable ASCII other than '=' and '%' (and
// not a '#' at the start of the line); every other byte is written as %XX (two hex digits).
//
// The saves written here end with the comment line "# end"; one that begins as they do but ends
// otherwise was cut short. Saves written before that line existed begin otherwise and read as before.
//
// Text that cannot be read whole: a line that is not one of the above, a line longer than
// kMaxLineBytes, empty text. Text that reads but is damaged: the saves written here always end in
// '\n', so a last line without it is the end of a cut save (its value, when it reads, may be cut
// short); lines ended by a '\r' alone (the line ends of an old Mac, or of a tool that changed them);
// a key given twice (the last value counts, and the largest of each is noted). Every readable line
// is used either way. The file store and the browser's store both read and write through this.
struct ProgressText {
  using Values = std::map<std::string, int32_t>;

  static constexpr size_t kMaxLineBytes = 4096;

  // A line that could not be read; line 0 is the text as a whole.
  struct Problem {
    int line = 0;
    std::string what;
  };

  struct ParseResult {
    Values values;                        // what the readable lines hold, the last of a repeated key
    std::optional<Problem> firstProblem;  // the first unreadable line, when there is one
    int unreadableLines = 0;
    std::optional<Problem> firstRepeat;   // the first key given again, when there is one
    int repeatedKeys = 0;
    Values largestOfRepeated;             // of each key given more than once, its largest value
    std::optional<Problem> cut;           // the text ends without its last '\n', after this line
    std::optional<Problem> loneCarriageReturn;  // the first line ended by a '\r' alone

    // Read, but not as this program writes it: worth keeping as it is before anything replaces it.
    bool damaged() const { return firstProblem || cut || loneCarriageReturn || firstRepeat; }
    // The first of those, for a message: an unreadable line before a cut, a changed line end or a key twice.
    std::optional<Problem> firstDamage() const {
      if (firstProblem) return firstProblem;
      if (cut) return cut;
      if (loneCarriageReturn) return loneCarriageReturn;
      return firstRepeat;
    }
  };

  // The text to values; never fails, reports instead.
  static ParseResult parse(std::string_view text);
  // Values to the text (header, then sorted lines); parse(serialize(v)).values == v.
  static std::string serialize(const Values& values);
  // A key as written in the text.
  static std::string encodeKey(std::string_view key);
};

}  // namespace eng
