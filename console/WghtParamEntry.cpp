#include <utility>

#include "TextConvert.h"
#include "WghtMain.h"
#include "WghtParamRows.h"

namespace ormik {
namespace {

constexpr std::size_t kParamFieldSize = 5;
constexpr std::int32_t kMaxLimit = 65500;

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
  el_.WghtParamEdit.SetHint(ParamFieldForm());
}

void TFrmMainWght::WghtParamEditClick() {
  el_.WghtParamEdit.GiveFocus();
}

void TFrmMainWght::WghtParamEditDblClick() {
  el_.WghtParamEdit.SetVisible(false);
  ReReadReq = 0;
  if (DisplayElement* panel = ParamValuePanel(ParamEdit)) panel->SetVisible(true);
}

void TFrmMainWght::WghtParamEditKeyUp(std::uint16_t key) {
  try {
    if (key == kKeyEnter) {
      EditEnter();
    } else if (key == kKeyEscape) {
      // The saved text goes back and is written as shown: its digits, as Enter takes them.
      el_.WghtParamEdit.SetCaption(EditBuf);
      EditEnter();
    }
  } catch (const ConvertError& error) {
    ReportConversionError(error);
  }
}

// Gathers the digits typed; spaces, points and commas are passed over. Any other character
// cuts the text back to the digits before it and leaves the edit open. Digits that would
// not fit the five-character field leave the text as typed and the edit open: cutting them
// would write a number nobody meant ("100,000" would become a dose of zero). Zeros in
// front are harmless and are dropped when the field is composed.
void TFrmMainWght::EditEnter() {
  EditBuf.clear();
  for (const char c : el_.WghtParamEdit.Text()) {
    if (c == ' ' || c == '.' || c == ',') continue;
    if (c >= '0' && c <= '9') {
      EditBuf += c;
      continue;
    }
    el_.WghtParamEdit.SetCaption(EditBuf);
    el_.WghtParamEdit.ShowPassingHint(ParamFieldForm());
    return;
  }
  if (EditBuf.size() > kParamFieldSize &&
      EditBuf.find_first_not_of('0') < EditBuf.size() - kParamFieldSize) {
    el_.WghtParamEdit.ShowPassingHint(ParamFieldForm());
    return;
  }
  EditCommit();
}

void TFrmMainWght::EditCommit() {
  el_.WghtParamEdit.SetVisible(false);
  switch (ParamEdit) {
    case 1:
      el_.WghtParamMinPanel.SetCaption(AnalParam(1));
      el_.WghtParamMinPanel.SetVisible(true);
      PendCmd = WriteMin;
      CommittedShownBefore = editShownBefore_;
      break;
    case 2:
      el_.WghtParamDozaPanel.SetVisible(true);
      PendCmd = WriteDoza;
      CommittedShownBefore = editShownBefore_;
      el_.WghtParamDozaPanel.SetCaption(AnalParam(1));
      break;
    case 3: {
      el_.WghtParamMaxPanel.SetVisible(true);
      // EditBuf holds digits only, so the field always reads as a whole number.
      std::int32_t limit = StrToInt(AnalParam(0));
      PendCmd = WriteMax;
      CommittedShownBefore = editShownBefore_;
      if (limit > kMaxLimit) limit = kMaxLimit;
      EditBuf = std::to_string(limit);
      el_.WghtParamMaxPanel.SetCaption(AnalParam(0));
      break;
    }
    default:
      break;
  }
}

// Composes the five-character field from the end of EditBuf and returns it for display,
// with the comma placed as many characters in as the weight has decimals.
std::string TFrmMainWght::AnalParam(std::uint8_t withComma) {
  std::string field = EditBuf.size() >= kParamFieldSize
                          ? EditBuf.substr(EditBuf.size() - kParamFieldSize)
                          : std::string(kParamFieldSize - EditBuf.size(), '0') + EditBuf;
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
  return "5 цифр: " + (ParamEdit == 3 ? digits : WithParamComma(digits));
}

}  // namespace ormik
