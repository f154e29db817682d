#pragma once

// The console keeps the names of its design document, so that the two can be read side by
// side. Outside console/ plain names are used. A glossary:
//   TFrmMainWght    the console: the main form's logic (Frm form, Main, Wght weight); its
//                   plain name outside console/ is Console (declared below the class)
//   Wght..., Weight the scale's weight; WghtParam... the parameter frame (Параметры)
//   WeightW, WeightS, WeightSs
//                   the value panels Текущий вес, Сумма and Итого
//   Doza            Доза, the batch's set weight; DozaRun: dosing is on
//   Min, Max        the parameters Остаток and Предел (ReadMin, WriteMax...: their requests)
//   Sum, Total      the requests for Сумма and Итого
//   Inf             Вспомогательная информация, the extra line under the weights
//   Avar...         авария, an alarm: AvarVisible shows or hides the alarm banner,
//                   AvarWarning raises the alarm with a code, AvarTrmnlLabel the banner
//   ReqCode, Read*, Write*, Cmd*
//                   a request to the controller: read a value, write a parameter, a command
//   InData          sends the request now due (the frame on the serial line)
//   Contrl          checks the size of the reply received
//   ReciveDriver    takes a reply apart into the shown values
//   ConvrtStr, Convrt16
//                   a reply's digits to text; a nibble to a hexadecimal digit
//   AnalParam       reads the parameter edit's text into the field to write
//   TimerTimer      the 100 ms tick; FormCreate, FormClose the window's opening and closing
//   PortDriverReceiveData
//                   a chunk received from the serial port
//   DesignedCleanPanel, DesignedCleanSsPanel
//                   Обнулить (the weight) and Обнулить Итог
//   DesignedInPanel, DesignedOutPanel
//                   Пуск and Стоп

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ActionPermission.h"
#include "Beeper.h"
#include "Clock.h"
#include "Confirmation.h"
#include "ConsoleEvents.h"
#include "ErrorReport.h"
#include "KeyCodes.h"
#include "SerialPort.h"
#include "WghtElements.h"

namespace ormik {

// Request codes: the letter sent for code N is kRequestLetters[N].
enum ReqCodes : std::uint8_t {
  ReadMin = 1,
  ReadMax = 2,
  ReadDoza = 3,
  ReadTotal = 4,
  ReadSum = 5,
  ReadInf = 6,
  WriteMin = 7,
  WriteDoza = 8,
  WriteMax = 9,
  CmdStop = 10,
  CmdStart = 11,
  CmdZero = 12,
  CmdZeroTotal = 13,
  ReadWeight = 14,
};

// The requests the events' vocabulary names.
static_assert(MeaningOf(Param::Residual).readCode == ReadMin &&
              MeaningOf(Param::Limit).readCode == ReadMax &&
              MeaningOf(Param::Dose).readCode == ReadDoza);
static_assert(MeaningOf(Param::Residual).writeCode == WriteMin &&
              MeaningOf(Param::Limit).writeCode == WriteMax &&
              MeaningOf(Param::Dose).writeCode == WriteDoza);
static_assert(MeaningOf(Command::Stop).code == CmdStop &&
              MeaningOf(Command::Start).code == CmdStart &&
              MeaningOf(Command::Zero).code == CmdZero &&
              MeaningOf(Command::ZeroTotal).code == CmdZeroTotal);

// Alarm codes the console raises itself.
constexpr std::uint8_t kAlarmReceive = 8;
constexpr std::uint8_t kAlarmTransmit = 9;

constexpr int kWorkBufSize = 17;
constexpr int kTickIntervalMs = 100;

// What a click refused while dosing says at the clicked panel.
constexpr const char* kRefusedWhileDosingHint = "Идёт дозирование: недоступно";
// What Enter on an empty parameter edit says.
constexpr const char* kEmptyEntryHint = "Введите значение";

// Close action that frees the window once it is closed.
constexpr int kCloseActionFree = 2;

using WorkBuffer = std::array<std::uint8_t, kWorkBufSize>;

// The values the window shows from the controller's replies.
enum class ShownValue : std::uint8_t { Weight, Sum, Total, Residual, Dose, Limit, Inf };
constexpr std::size_t kShownValueCount = 7;

// The operator console of the batch weighing and dosing controller: one object driven by
// the 100 ms tick, the chunks received from the port and the operator's clicks and keys.
// Every handler runs on one thread; none of them blocks.
class TFrmMainWght {
 public:
  TFrmMainWght(WghtElements& elements, SerialPort& portDriver, Clock& clock, Beeper& beeper,
               ErrorReport& errorReport);
  ~TFrmMainWght();
  TFrmMainWght(const TFrmMainWght&) = delete;
  TFrmMainWght& operator=(const TFrmMainWght&) = delete;

  // Observers of what the console does (the journal, the network); none by default.
  void SetEvents(ConsoleEvents* events) { events_ = events; }
  // Who is asked before the sum or the total is zeroed; with none, nobody is asked.
  void SetConfirmation(Confirmation* confirmation) { confirmation_ = confirmation; }
  // Who may give which command and write which parameter; with none, everybody may do
  // everything. The panels of what is not permitted look unavailable from now on.
  void SetPermission(const ActionPermission* permission);

  // The line now leads to another device, or its device failed or vanished and the port
  // closed: a reply awaited on it will never come, so the wait is dropped and the next tick
  // sends again. The banner and the alarm it shows stay as they are. Both count as a lost
  // line: every value turns unconfirmed and the first reply after it asks for a read cycle.
  void LineReplaced();
  void LineLost();

  // Quality of the shown values: confirmed once a reply has shown it, unconfirmed at start
  // and from a lost line (LineLost, LineReplaced, a reply time-out, a failed write) until it
  // is read again. All: weight, sum, total and the three parameters (the served values).
  bool Confirmed(ShownValue value) const;
  bool AllConfirmed() const;
  // A lost line has not yet been followed by an accepted reply.
  bool LineLostSinceReply() const { return lineLost_; }

  // Form events.
  void FormCreate();
  int FormClose();

  // The 100 ms tick.
  void TimerTimer();
  // One chunk received from the port.
  void PortDriverReceiveData(const std::uint8_t* dataPtr, std::int32_t dataSize);

  // Operator commands and header toggles.
  void WghtParamDesignedCleanPanelClick();
  void WghtParamDesignedCleanSsPanelClick();
  void WghtParamDesignedInPanelClick();
  void WghtParamDesignedOutPanelClick();
  void WeightHeadPanelClick();
  void InfHeadPanelClick();

  // Parameter entry.
  void WghtParamDesignedMinPanelClick();
  void WghtParamDesignedDozaPanelClick();
  void WghtParamDesignedMaxPanelClick();
  void WghtParamEditClick();
  void WghtParamEditDblClick();
  void WghtParamEditKeyUp(std::uint16_t key);
  // The operator changed the edit's text: its tooltip shows what Enter would write.
  void WghtParamEditChange();

  // Доза written for a production order, as an operator's entry of these five digits would
  // be: it goes out as the next request, is told as an entry's write, and the panel shows
  // it unconfirmed until it is read back. Not taken while dosing, while the operator's
  // entry is open, or while another command or write waits to go out.
  enum class DoseWrite : std::uint8_t { Taken, Dosing, EntryOpen, Busy };
  DoseWrite WriteDoseField(const std::string& field);

  // Alarm banner.
  void AvarVisible(std::uint8_t value);
  void AvarWarning(std::uint8_t code);

  // Scheduler and intake helpers; public so that the wire rules can be checked directly.
  std::uint8_t InData();
  std::uint8_t Contrl() const;
  void ReciveDriver(const WorkBuffer& reply);
  std::string ConvrtStr(const WorkBuffer& reply, std::uint8_t allowComma);
  static std::string Convrt16(std::uint8_t value);
  std::string AnalParam(std::uint8_t withComma);

  // Console state.
  std::uint8_t ReadCycleOn = 0;
  std::uint8_t WaitAnswer = 0;
  std::uint8_t DozaRun = 0;
  std::uint8_t BeepReq = 0;
  std::uint8_t InfOn = 0;
  std::uint8_t StopReq = 0;
  std::uint8_t SendLock = 0;
  std::uint8_t ReReadReq = 0;
  std::uint8_t ParamEdit = 0;
  std::uint8_t CycleStep = 0;
  std::uint8_t ReqCode = 0;
  std::uint8_t DevNum = 0;
  std::uint8_t PendCmd = 0;
  std::string EditBuf;
  std::string ParamText;
  std::int32_t AnswerSize = 0;
  std::int32_t DecScale = 0;
  double LastSum = 0.0;
  DateTime AnswerDeadline = 0.0;
  DateTime CurTime = 0.0;
  DateTime AnswerTimeout = 0.0;
  // The parameter field of the write taken into ReqCode, kept apart from ParamText so
  // that an entry committed before that write goes out cannot change what it writes.
  std::string TakenParamText;
  // What the value panel showed before the entry now waiting in PendCmd, and before the
  // write taken into ReqCode: the journal's record of a parameter change names both.
  std::string CommittedShownBefore;
  std::string TakenShownBefore;

 private:
  void IntakeReply(const std::uint8_t* dataPtr, std::int32_t dataSize);
  void TakeNextRequest();
  bool CommandPanelClick(DisplayElement& panel, std::uint8_t command, bool refusedWhileDosing);
  void ZeroingPanelClick(DisplayElement& panel, std::uint8_t command, const std::string& question);
  void ShowZeroingAvailability();
  // The role the request `code` (a command or a parameter's write) needs and the person
  // lacks; none when permitted.
  std::optional<Role> MissingRole(std::uint8_t code) const;
  // Says at the panel which role the click needed and tells the refusal; false when the
  // click is permitted.
  bool RefusedForRole(DisplayElement& panel, std::uint8_t code);
  void OpenParamEdit(std::uint8_t param);
  void EditEnter();
  void EditCommit();
  DisplayElement* ParamValuePanel(std::uint8_t param);
  DisplayElement* ParamNamePanel(std::uint8_t param);
  std::string WithParamComma(std::string field) const;
  std::string ParamFieldForm() const;
  std::string EntryPreview(const std::string& digits) const;
  void DescribeParamWrite(ConsoleEvent& event) const;
  bool SendFrame(const std::string& frame);
  void TellSent(char letter, const std::string& shownTotal);
  void TellRefused(DisplayElement& panel, std::uint8_t code);
  void ReportConversionError(const std::exception& error);
  void RaiseAlarm(std::uint8_t code, AlarmCause cause);
  void ReportDecoded();
  void StartReadCycleAt(std::uint8_t firstCode);
  void AdvanceReadCycle();
  void RestartReadCycleAfterThisReply(std::uint8_t nextCode);
  void TellValue(ConsoleEventKind kind, double value, const std::string& shown, int decimals = -1,
                 std::optional<double> number = std::nullopt);
  void Tell(ConsoleEvent event);
  DisplayElement& ValuePanel(ShownValue value);
  void SetConfirmed(ShownValue value, bool confirmed);
  void TellConfirmedChange();
  void MarkWritten(ShownValue value);
  void NoteLineLost();
  void NoteReplyAfterLoss(bool cycleReadsAll);
  void NoteHeard();
  void ShowSilence();
  std::string ConversionErrorText(const std::exception& error) const;

  WghtElements& el_;
  SerialPort& portDriver_;
  Clock& clock_;
  Beeper& beeper_;
  ErrorReport& errorReport_;
  ConsoleEvents* events_ = nullptr;
  Confirmation* confirmation_ = nullptr;
  const ActionPermission* permission_ = nullptr;
  bool bannerUp_ = false;
  bool cycleRestartedByReply_ = false;
  // A Стоп went out in place of a weight request and was told; its own frame is not.
  bool stopToldInPlace_ = false;
  // The caption of the value panel when the open entry began.
  std::string editShownBefore_;
  bool editOpen_ = false;
  std::array<bool, kShownValueCount> confirmed_{};
  bool allConfirmedTold_ = false;
  bool lineLost_ = false;
  // The silence shown in the status bar: since the first request, then since the latest
  // reply of the expected length.
  bool asked_ = false;
  DateTime heardAt_ = 0.0;
  int silenceShownS_ = 0;
  // The reply being taken in, as received, for the message of a value that does not convert.
  std::string replyInHand_;
};

// The console under its plain name, for the code outside console/.
using Console = TFrmMainWght;

}  // namespace ormik
