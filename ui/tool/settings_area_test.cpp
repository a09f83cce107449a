// The selected unit's settings as the operator meets them on the main window: the
// title, the read-outs that follow the unit, the lock, and each row's Enter and
// arrows, against the simulated KD6 of the demo system.
#include <gtest/gtest.h>

#include "runtime/message_box.h"
#include "ui/tool/tool_window_fixture.h"
#include "ui/tool/unit_list.h"
#include "ui/toolkit/core/headless_backend.h"

namespace {

// The rows in the form's own order, so a Row indexes settingRows directly: Zero is 3 and Limit is
// 6.
enum Row { WeightUnits, Capacity, ResponseTime, Zero, Span, Sensitivity, Limit };

// Each test calls Start, and Unlock where it writes; every operator helper pumps 20 ms afterwards
// so the row handlers have run before the test looks.
class SettingsArea : public ToolWindow {
 protected:
  // The system is attached before the window opens, so the unit list already holds the demo's
  // units when a line is picked.
  void Start(const SystemDescription& description = DemoSystem()) {
    AttachSystem(4, description);
    OpenMainWindow();
    ASSERT_TRUE(OperatorPickListLine(Form().unitList.window.hwnd, 1));
    Pump(20);
    ASSERT_EQ(Form().SelectedUnit.SlaveAddress, 5);
  }
  // The lock starts checked, and each click flips CalibrationLocked and redraws the area, so one
  // call opens the rows and a second would close them again.
  void Unlock() {
    OperatorClick(Form().lockCheck.window.hwnd);
    Pump(20);
  }
  SettingRow& RowOf(Row row) { return Form().settingRows[row]; }
  std::string EditText(Row row) { return Text(RowOf(row).edit.window); }
  // Ctrl+A, the text, Enter.
  void Enter(Row row, const std::string& text) {
    // Selecting everything first makes the typed text replace what the row shows instead of adding
    // to it.
    OperatorType(RowOf(row).edit.window.hwnd, "\x01" + text + "\r");
    Pump(20);
  }
  void Arrow(Row row, bool up) {
    OperatorStepUpDown(RowOf(row).arrows.window.hwnd, up);
    Pump(20);
  }
  // A number the KD6 does not carry fails the test but still returns a static placeholder, so the
  // caller can read or assign it without crashing.
  UnitSetting& Held(uint16_t number) {
    for (UnitSetting& setting : simulator->Unit(5)->settings) {
      if (setting.number == number) return setting;
    }
    static UnitSetting none;
    ADD_FAILURE() << "no setting " << number;
    return none;
  }
  // The setting calls the KD6 has heard, and those that were writes.
  int SettingCalls(bool writesOnly = false) {
    int count = 0;
    // Only the received setting calls to address 5 are counted; with three characters per byte,
    // characters 30 and 31 are the eleventh byte, and 06 there counts as a write.
    for (const std::string& hex : simulator->Traffic().Of(TrafficKind::Received)) {
      if (hex.rfind("05 45 10 80", 0) != 0) continue;
      if (!writesOnly || hex.substr(30, 2) == "06") ++count;
    }
    return count;
  }
};

TEST_F(SettingsArea, TheKd6ShowsItsSettingsLockedUntilTheOperatorUnlocks) {
  Start();
  EXPECT_EQ(Text(Form().unitTitle.window), "Silo 3 discharge (Weight Indicator) - KD6 6.12r41, serial 2318842");
  EXPECT_EQ(Text(Form().lockLabel.window), "calibration");
  EXPECT_EQ(Text(Form().lockState.window), "locked");
  EXPECT_TRUE(ButtonChecked(Form().lockCheck.window.hwnd));
  // Zero and Span are calibration rows: they are read for their units text, but their boxes are
  // always left empty.
  const char* edits[] = {"102", "5000", "0.5", "", "", "2.0004", "4500"};
  // Each description is the unit's units text, " - ", then the row's fixed description.
  const char* descriptions[] = {"kg - units",
                                "kg - maximum capacity of weighing system (20mA point)",
                                "s - increase to smooth out weight vibrations in the weighing system",
                                "kg - remove all weight from weighing system and enter 0 (4mA point)",
                                "kg - apply known weight to weighing system and enter this value",
                                "mV/V - sensitivity of loadcell",
                                "kg - weight limit to drive OUT9 (limit 2)"};
  for (int i = 0; i < SettingRowCount; ++i) {
    EXPECT_EQ(EditText(static_cast<Row>(i)), edits[i]) << i;
    EXPECT_EQ(Text(Form().settingRows[i].description.window), descriptions[i]) << i;
    EXPECT_FALSE(PelIsEnabled(Form().settingRows[i].edit.window)) << i;
  }
  EXPECT_TRUE(PelIsVisible(RowOf(Limit).edit.window));
  EXPECT_TRUE(PelIsEnabled(Form().refreshButton.window));
  EXPECT_TRUE(PelIsEnabled(Form().saveSetupButton.window));
  // This button follows FieldbusCapable rather than UnitHasSettings, so it can stay off while the
  // other buttons are on.
  EXPECT_FALSE(PelIsEnabled(Form().generateFieldbusButton.window)) << "an LPC4337 carries no fieldbus interface";
  std::string output = Text(Form().readouts[2].window);
  // 9.2 mA give or take the drift, with its two decimals and the units text straight after.
  ASSERT_EQ(output.size(), 6u) << output;
  EXPECT_EQ(output.substr(0, 2), "9.") << output;
  EXPECT_EQ(output.substr(4), "mA") << output;
  // Each caption is "setting " followed by the number it reads, in the order of ReadoutSettings.
  const char* captions[] = {"setting 8740", "setting 8700", "setting 8800"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Text(Form().readoutCaptions[i].window), captions[i]);

  // Unlocking makes UnitHasSettings && !CalibrationLocked true, so every row is enabled, along
  // with the arrows of the rows that have them.
  Unlock();
  EXPECT_EQ(Text(Form().lockState.window), "unlocked");
  EXPECT_FALSE(ButtonChecked(Form().lockCheck.window.hwnd));
  for (int i = 0; i < SettingRowCount; ++i) EXPECT_TRUE(PelIsEnabled(Form().settingRows[i].edit.window)) << i;
  EXPECT_TRUE(PelIsEnabled(RowOf(WeightUnits).arrows.window));
}

TEST_F(SettingsArea, TheReadoutsFollowTheUnitOnceASecond) {
  Start();
  // The changed value shows only after the next refresh, so the readout taken just after it still
  // holds the old net weight.
  simulator->Unit(5)->settings[7].value = 2e10;  // 8740
  std::string net = Text(Form().readouts[1].window);
  ASSERT_EQ(net.substr(net.size() - 2), "kg");
  // Five seconds of virtual time give the periodic refresh its chance; the huge value comes back
  // as a run of plus signs followed by its units.
  Pump(5000);
  EXPECT_EQ(Text(Form().readouts[0].window), "+++++++kg");
  EXPECT_NE(Text(Form().readouts[1].window), net) << "the net weight drifts";
}

TEST_F(SettingsArea, WeightUnitsSnapToTheirCodesAndStepOverTheGap) {
  Start();
  Unlock();
  // 105 is sent, and the unit keeps 102; the row shows 102 because the weight-units write reads
  // the whole area again instead of reading back the one row.
  Enter(WeightUnits, "105");
  EXPECT_EQ(Held(8044).value, 102);
  EXPECT_EQ(EditText(WeightUnits), "102");
  // Stepping up from 102 lands on 110, stepping over the codes between them, and stepping down
  // returns to 102.
  Arrow(WeightUnits, true);
  EXPECT_EQ(Held(8044).value, 110);
  EXPECT_EQ(EditText(WeightUnits), "110");
  Arrow(WeightUnits, false);
  EXPECT_EQ(Held(8044).value, 102);
  // RefreshSettingsArea keeps CalibrationLocked as it was, so the redraw after a units change
  // leaves the rows open.
  EXPECT_EQ(Text(Form().lockState.window), "unlocked") << "the redraw keeps the rows open";
  simulator->Traffic().Clear();
  // TypedValue refuses the text before anything is written and puts back the value the unit holds.
  Enter(WeightUnits, "kg");
  EXPECT_EQ(SettingCalls(true), 0) << "text that is no number is no code: nothing is written";
  EXPECT_EQ(EditText(WeightUnits), "102");
  EXPECT_TRUE(console.Said("Weight units: 'kg' is not a number; the unit keeps 102 kg\r\n"));
  // Nor does an arrow step from it.
  OperatorType(RowOf(WeightUnits).edit.window.hwnd, "\x01" "abc");
  Arrow(WeightUnits, true);
  EXPECT_EQ(SettingCalls(true), 0);
  EXPECT_EQ(EditText(WeightUnits), "102");
}

TEST_F(SettingsArea, TheResponseTimeSnapsToItsSteps) {
  Start();
  Unlock();
  struct Case {
    const char* typed;
    float held;
    const char* shown;
  };
  // 1 snaps up to 2.0 and 0.3 snaps to 0.5, while "0.1s" is taken as 0.1 with its units; each row
  // shows the value read back from the unit.
  for (Case c : {Case{"1", 2.0f, "2.0"}, Case{"0.3", 0.5f, "0.5"}, Case{"0.1s", 0.1f, "0.1"}}) {
    Enter(ResponseTime, c.typed);
    EXPECT_EQ(Held(8120).value, c.held) << c.typed;
    EXPECT_EQ(EditText(ResponseTime), c.shown) << c.typed;
  }
  Enter(ResponseTime, "0.5");
  // From 0.5, down gives 0.1 and up gives 0.5 again, so these two are neighbouring steps.
  Arrow(ResponseTime, false);
  EXPECT_EQ(Held(8120).value, 0.1f);
  Arrow(ResponseTime, true);
  EXPECT_EQ(Held(8120).value, 0.5f);
}

TEST_F(SettingsArea, OnlyEditedRowsWrite) {
  Start();
  Unlock();
  simulator->Traffic().Clear();
  // A bare Enter leaves the box unmodified, so OnRowEnter returns before parsing or sending
  // anything.
  OperatorType(RowOf(Capacity).edit.window.hwnd, "\r");
  OperatorType(RowOf(Sensitivity).edit.window.hwnd, "\r");
  Pump(20);
  EXPECT_EQ(SettingCalls(), 0) << "Enter in an unedited box sends nothing";

  // The unit holds the float 7500.4, but the read-back shows and confirms 7500.
  Enter(Capacity, "7500.4");
  EXPECT_FLOAT_EQ(Held(8060).value, 7500.4f);
  EXPECT_EQ(EditText(Capacity), "7500") << "shown as the unit gives it back, to its count-by";
  EXPECT_TRUE(console.Said("Weight capacity set to 7500 kg\r\n"))
      << "the status line confirms what the unit took";
  Enter(Limit, "4000 kg");
  EXPECT_EQ(Held(8332).value, 4000) << "a number followed by its units";
}

// A typed text that is no number the unit can take writes nothing: the status line
// says why and the row shows again what the unit holds.
TEST_F(SettingsArea, TextThatIsNoNumberIsRefusedAndNothingIsWritten) {
  Start();
  Unlock();
  struct Case {
    const char* keys;
    const char* said;
  };
  const Case cases[] = {
      {"abc", "Weight capacity: 'abc' is not a number; the unit keeps 5000 kg\r\n"},
      {"\b", "Weight capacity: no number was given; the unit keeps 5000 kg\r\n"},
      {"1e999", "Weight capacity: '1e999' is beyond the range of a unit's setting; the unit keeps 5000 kg\r\n"},
      {"1,5", "Weight capacity: '1,5' has a comma: type the decimal point as '.' and no thousands separator; the unit "
              "keeps 5000 kg\r\n"},
      {"12 500", "Weight capacity: '12 500' is not one plain number: type the decimal point as '.' and no thousands "
                 "separator; the unit keeps 5000 kg\r\n"},
  };
  for (const Case& c : cases) {
    simulator->Traffic().Clear();
    // After Ctrl+A, "\b" deletes the selection and leaves an empty box, which gives the "no number
    // was given" case.
    Enter(Capacity, c.keys);
    EXPECT_EQ(SettingCalls(true), 0) << c.keys;
    EXPECT_EQ(Held(8060).value, 5000) << c.keys;
    EXPECT_EQ(EditText(Capacity), "5000") << c.keys;
    EXPECT_TRUE(console.Said(c.said)) << console.Text();
  }
  // No case reaches WriteRow, so no confirmation line appears at all.
  EXPECT_EQ(console.Text().find(" set to "), std::string::npos);
}

// Zero and span take the load on the unit as the number typed: only a number, and only
// once the operator has confirmed the unit and the value; the question defaults to
// Cancel.
TEST_F(SettingsArea, ZeroAndSpanAreWrittenOnlyAfterTheOperatorConfirms) {
  Start();
  Unlock();
  // Setting zero to 7 first makes the later write of 0 visible as a change.
  Held(8910).value = 7;
  simulator->Traffic().Clear();
  // Calibration rows do not check whether the box was edited, so Enter in an empty zero box still
  // gives the refusal line, worded for a calibration row.
  OperatorType(RowOf(Zero).edit.window.hwnd, "\r");
  Pump(20);
  EXPECT_EQ(SettingCalls(true), 0) << "the empty zero box writes nothing";
  EXPECT_TRUE(console.Said("Zero: no number was given; nothing was sent\r\n")) << console.Text();
  // A refused calibration value never reaches the question, and the box is emptied instead of
  // restored.
  Enter(Span, "abc");
  EXPECT_EQ(SettingCalls(true), 0);
  EXPECT_EQ(EditText(Span), "");
  EXPECT_TRUE(TakeShownMessageBoxes().empty()) << "no question about a value that is none";

  // No answer is queued here, so the box takes its default button, Cancel.
  Enter(Span, "250");
  std::vector<ShownMessageBox> boxes = TakeShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Calibrate the span of Velantor Unit 5 (KD6) \"Silo 3 discharge\"?\r\n"
            "The weight on the weighing system now will read 250 kg.");
  EXPECT_EQ(boxes[0].caption, "Quarnet");
  EXPECT_EQ(boxes[0].style & 0x0F, MessageOkCancel);
  EXPECT_EQ(boxes[0].answer, ButtonCancel) << "the default answer";
  EXPECT_EQ(SettingCalls(true), 0);
  EXPECT_EQ(Held(8912).value, 0);
  EXPECT_EQ(EditText(Span), "");
  EXPECT_TRUE(console.Said("Span: cancelled; nothing was sent\r\n"));

  // Two OK answers are queued: one for the span question and one for the zero question that
  // follows.
  QueueMessageBoxAnswers({ButtonOk, ButtonOk});
  Enter(Span, "250");
  EXPECT_EQ(Held(8912).value, 250);
  EXPECT_EQ(EditText(Span), "");
  EXPECT_TRUE(console.Said("Span set to 250 kg\r\n"));
  simulator->Traffic().Clear();
  Enter(Zero, "0");
  EXPECT_EQ(Held(8910).value, 0);
  // A calibration write goes without read-back, so the write is the only setting call.
  EXPECT_EQ(SettingCalls(true), 1);
  EXPECT_EQ(SettingCalls(), 1) << "no read-back";
}

TEST_F(SettingsArea, AFailedWriteLosesTheUnit) {
  Start();
  Unlock();
  // With a count of 0, every reply from unit 5 is dropped from here on.
  simulator->OrderFault({.kind = FaultKind::DropReply, .count = 0, .unit = 5});
  Enter(Capacity, "6000");
  std::string said = console.Text();
  // WriteRow reports the lost connection for any result other than Written, and a failed write
  // returns before the confirmation line.
  EXPECT_NE(said.find("Lost connection to unit\r\n"), std::string::npos) << said;
  EXPECT_EQ(said.find(" set to "), std::string::npos) << "no confirmation of a write that failed";
  // The pump lets the loss clear the selection; the redraw then shows no title and disables the
  // rows.
  Pump(50);
  EXPECT_EQ(Form().SelectedUnit.SlaveAddress, 0);
  EXPECT_EQ(Text(Form().unitTitle.window), "") << "no unit: no title";
  EXPECT_FALSE(PelIsEnabled(Form().settingRows[Capacity].edit.window));
}

TEST_F(SettingsArea, TheLimitRowIsForTheWeightIndicatorOnly) {
  SystemDescription other = DemoSystem();
  // Product 62 instead of the weight indicator makes UnitOffersRow skip the limit row.
  other.units[0].identity.product = 62;
  Start(other);
  EXPECT_FALSE(PelIsVisible(RowOf(Limit).edit.window));
  EXPECT_FALSE(PelIsVisible(RowOf(Limit).label.window));
  for (const std::string& hex : simulator->Traffic().Of(TrafficKind::Received)) {
    // 20 8C is 8332 in hex, so a read of the limit setting would carry these bytes.
    EXPECT_EQ(hex.find("05 45 10 80 00 00 00 00 20 8C"), std::string::npos) << "8332 is never read";
  }
  // The other rows are still read and shown as usual.
  EXPECT_EQ(EditText(Capacity), "5000");
}

TEST_F(SettingsArea, AUnitWithoutAnApplicationShowsNoSettings) {
  Start();
  ASSERT_TRUE(OperatorPickListLine(Form().unitList.window.hwnd, 0));
  Pump(20);
  // UnitReady still gives the title, but UnitHasSettings is false, so the lock, the rows and the
  // readouts are all disabled.
  EXPECT_EQ(Text(Form().unitTitle.window).rfind("Silo 3 load cells (", 0), 0u);
  EXPECT_TRUE(PelIsEnabled(Form().unitTitle.window));
  EXPECT_FALSE(PelIsEnabled(Form().lockCheck.window));
  EXPECT_FALSE(PelIsEnabled(Form().lockState.window));
  for (const SettingRow& row : Form().settingRows) EXPECT_FALSE(PelIsEnabled(const_cast<PelWindow&>(row.edit.window)));
  for (int i = 0; i < 3; ++i) {
    // RefreshReadouts reads nothing without settings, so the readout texts and captions stay
    // empty.
    EXPECT_EQ(Text(Form().readouts[i].window), "");
    EXPECT_FALSE(PelIsEnabled(Form().readouts[i].window));
    EXPECT_EQ(Text(Form().readoutCaptions[i].window), "") << "no caption over nothing";
  }
  EXPECT_FALSE(PelIsVisible(RowOf(Limit).edit.window));
}

}  // namespace
