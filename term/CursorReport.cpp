#include "term/CursorReport.h"

#include <optional>

#include "platform/EscapeParser.h"

namespace {

// Keeps the column of the first report; everything else is passed over.
struct FirstReport : EscapeSequenceHandler {
  void Print(uint8_t) override {}
  void Execute(uint8_t) override {}
  void Dispatch(const EscapeSequence& s) override {
    const bool report = s.What() == EscapeSequence::Kind::Csi && s.Final() == 'R' && s.PrivateMarker() == 0 &&
                        s.Intermediates().empty() && s.ParamCount() == 2 && s.Param(0, -1) >= 0;
    if (report && !column && s.Param(1, -1) >= 0) column = s.Param(1, 0);
  }
  std::optional<int> column;
};

}  // namespace

// The probe is answered before the character set is known: 0x80 to 0x9F
// are taken as text, and only a 7-bit answer (with its ESC) counts.
int ReportedColumn(std::string_view answer) {
  FirstReport first;
  EscapeParser parser(C1::Text);
  parser.Feed(answer, first);
  return first.column.value_or(0);
}
