#include <algorithm>
#include <utility>

#include "DecimalText.h"
#include "ParamEntryText.h"
#include "WghtMain.h"
#include "WghtParamRows.h"

namespace ormik {
namespace {

constexpr std::size_t kParamFieldSize = 5;
constexpr std::int32_t kMaxLimit = 65500;
constexpr std::uint8_t kLimitParam = 3;

// The five-character field from the end of the digits, with zeros in front.
std::string FieldOf(const std::string& digits) {
  return digits.size() >= kParamFieldSize
             ? digits.substr(digits.size() - kParamFieldSize)
             : std::string(kParamFieldSize - digits.size(), '0') + digits;
}

}  // namespace

DisplayElement* TFrmMainWght::ParamValuePanel(std::uint8_t param) {
  switch (param) {
    case 1:
      return &el_.WghtParamMinPanel;
    case 2:
      return &el_.WghtParamDozaPanel;
    case 3:
      return &el_.WghtParamMaxPanel;
    default:
      return nullptr;
  }
}

DisplayElement* TFrmMainWght::ParamNamePanel(std::uint8_t param) {
  switch (param) {
    case 1:
      return &el_.WghtParamDesignedMinPanel;
    case 2:
      return &el_.WghtParamDesignedDozaPanel;
    case 3:
      return &el_.WghtParamDesignedMaxPanel;
    default:
      return nullptr;
  }
}

void TFrmMainWght::WghtParamDesignedMinPanelClick() {
  OpenParamEdit(1);
}
void TFrmMainWght::WghtParamDesignedDozaPanelClick() {
  OpenParamEdit(2);
}
void TFrmMainWght::WghtParamDesignedMaxPanelClick() {
  OpenParamEdit(3);
}

void TFrmMainWght::OpenParamEdit(std::uint8_t param) {
  if (RefusedForRole(*ParamNamePanel(param), static_cast<std::uint8_t>(WriteMin + param - 1))) {
    return;
  }
  if (DozaRun == 1) {
    TellRefused(*ParamNamePanel(param), static_cast<std::uint8_t>(WriteMin + param - 1));
    return;
  }
  for (std::uint8_t other = 1; other <= 3; ++other) {
    ParamValuePanel(other)->SetVisible(other != param);
  }
  el_.WghtParamEdit.SetVisible(true);
  el_.WghtParamEdit.GiveFocus();
  el_.WghtParamEdit.SetCaption("");
  el_.WghtParamEdit.SetTop(kParamRowTops[param - 1]);
  // Kept so that Esc can put the shown value back.
  EditBuf = ParamValuePanel(param)->Text();
  editShownBefore_ = EditBuf;
  ParamEdit = param;
  editOpen_ = true;
  el_.WghtParamEdit.SetHint(ParamFieldForm());
}

void TFrmMainWght::WghtParamEditClick() {
  el_.WghtParamEdit.GiveFocus();
}

void TFrmMainWght::WghtParamEditDblClick() {
  el_.WghtParamEdit.SetVisible(false);
  editOpen_ = false;
  ReReadReq = 0;
  if (DisplayElement* panel = ParamValuePanel(ParamEdit)) panel->SetVisible(true);
}

void TFrmMainWght::WghtParamEditKeyUp(std::uint16_t key) {
  try {
    if (key == kKeyEnter) {
      EditEnter();
    } else if (key == kKeyEscape) {
      // Esc takes the entry back, as the double click does: nothing is written.
      WghtParamEditDblClick();
    }
  } catch (const ConvertError& error) {
    ReportConversionError(error);
  }
}

void TFrmMainWght::WghtParamEditChange() {
  const ParamEntry entry = ReadParamEntry(el_.WghtParamEdit.Text(),
                                          ParamFieldDecimals(DecScale, ParamEdit == kLimitParam));
  const std::string hint =
      entry.verdict == EntryVerdict::Accepted ? EntryPreview(entry.digits) : ParamFieldForm();
  el_.WghtParamEdit.SetHint(hint);
  el_.WghtParamEdit.ShowPassingHint(hint);
}

// Reads the typed text as the field's digits. A point or a comma places the decimals at the
// panel's comma once a weight has told where it is. A character of another kind cuts the
// text back to what came before it; an empty text, digits that would not fit the field and
// a decimal that would be lost leave the edit open with a hint, so that no number nobody
// meant is ever written ("100,000" is never a dose of zero, "100,005" never 100,00).
void TFrmMainWght::EditEnter() {
  // The edit opens only for a permitted write; an Enter reaching it otherwise (the row of
  // an order's Доза write) writes nothing either.
  if (ParamEdit >= 1 && ParamEdit <= 3 &&
      RefusedForRole(el_.WghtParamEdit, static_cast<std::uint8_t>(WriteMin + ParamEdit - 1))) {
    return;
  }
  const ParamEntry entry = ReadParamEntry(el_.WghtParamEdit.Text(),
                                          ParamFieldDecimals(DecScale, ParamEdit == kLimitParam));
  switch (entry.verdict) {
    case EntryVerdict::Accepted:
      EditBuf = entry.digits;
      EditCommit();
      return;
    case EntryVerdict::Empty:
      el_.WghtParamEdit.ShowPassingHint(kEmptyEntryHint);
      return;
    case EntryVerdict::BadCharacter:
      el_.WghtParamEdit.SetCaption(entry.digits);
      break;
    case EntryVerdict::TooLong:
    case EntryVerdict::LostDigit:
      break;
  }
  el_.WghtParamEdit.ShowPassingHint(ParamFieldForm());
}

void TFrmMainWght::EditCommit() {
  el_.WghtParamEdit.SetVisible(false);
  editOpen_ = false;
  switch (ParamEdit) {
    case 1:
      el_.WghtParamMinPanel.SetCaption(AnalParam(1));
      MarkWritten(ShownValue::Residual);
      el_.WghtParamMinPanel.SetVisible(true);
      PendCmd = WriteMin;
      CommittedShownBefore = editShownBefore_;
      break;
    case 2:
      el_.WghtParamDozaPanel.SetVisible(true);
      PendCmd = WriteDoza;
      CommittedShownBefore = editShownBefore_;
      el_.WghtParamDozaPanel.SetCaption(AnalParam(1));
      MarkWritten(ShownValue::Dose);
      break;
    case kLimitParam: {
      el_.WghtParamMaxPanel.SetVisible(true);
      // EditBuf holds digits only, so the field always reads as a whole number.
      std::int32_t limit = StrToInt(AnalParam(0));
      PendCmd = WriteMax;
      CommittedShownBefore = editShownBefore_;
      if (limit > kMaxLimit) limit = kMaxLimit;
      EditBuf = std::to_string(limit);
      el_.WghtParamMaxPanel.SetCaption(AnalParam(0));
      MarkWritten(ShownValue::Limit);
      break;
    }
    default:
      break;
  }
}

TFrmMainWght::DoseWrite TFrmMainWght::WriteDoseField(const std::string& field) {
  if (DozaRun == 1) return DoseWrite::Dosing;
  if (editOpen_) return DoseWrite::EntryOpen;
  if (PendCmd != 0) return DoseWrite::Busy;
  EditBuf = field;
  editShownBefore_ = el_.WghtParamDozaPanel.Text();
  ParamEdit = 2;
  EditCommit();
  return DoseWrite::Taken;
}

// Composes the five-character field from the end of EditBuf and returns it for display,
// with the comma placed as many characters in as the weight has decimals.
std::string TFrmMainWght::AnalParam(std::uint8_t withComma) {
  std::string field = FieldOf(EditBuf);
  ParamText = field;
  return withComma == 1 ? WithParamComma(std::move(field)) : field;
}

// The comma goes after as many characters as the weight has decimals.
std::string TFrmMainWght::WithParamComma(std::string field) const {
  std::int32_t power = 1;
  for (std::size_t j = 1; j <= kParamFieldSize; ++j) {
    power *= 10;
    if (DecScale / power == 1) {
      field.insert(j, ",");
      break;
    }
  }
  return field;
}

// The field's form as the value panel will show it, for the edit's tooltip.
std::string TFrmMainWght::ParamFieldForm() const {
  const std::string digits(kParamFieldSize, 'd');
  return "5 цифр: " + (ParamEdit == kLimitParam ? digits : WithParamComma(digits));
}

// What Enter would write, as a number: "= 1,50 кг", "= 12345" for the limit, the bare
// field while the comma's place is not known.
std::string TFrmMainWght::EntryPreview(const std::string& digits) const {
  const std::string field = FieldOf(digits);
  if (ParamEdit == kLimitParam) return "= " + std::to_string(std::min(StrToInt(field), kMaxLimit));
  const std::optional<int> decimals = ParamFieldDecimals(DecScale, false);
  if (!decimals) return "= " + field;
  return "= " + FieldNumberText(field, *decimals) + " кг";
}

// The numbers of a parameter write for its observers, when the field's comma is known.
void TFrmMainWght::DescribeParamWrite(ConsoleEvent& event) const {
  const std::optional<int> decimals = ParamFieldDecimals(DecScale, ReqCode == WriteMax);
  const std::optional<double> value =
      decimals ? FieldValue(TakenParamText, *decimals) : std::nullopt;
  if (!value) return;
  event.decimals = *decimals;
  event.value = *value;
  event.valueBefore = ShownNumber(TakenShownBefore);
}

}  // namespace ormik
