// Update All and Save System Logs as the operator uses them, against the simulated
// system in virtual time.
#include "testing/environment.h"
#include "ui/tool/system_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "protocol/unit_procedures.h"
#include "runtime/console_streams.h"
#include "runtime/message_box.h"
#include "runtime/program_state.h"
#include "ui/tool/tool_window_fixture.h"
#include "ui/toolkit/core/headless_backend.h"
#include "ui/toolkit/core/operator_actions.h"
#include "ui/toolkit/core/window_input.h"

namespace {

// Fixture over ToolWindow that points the program's first argument at bin/quarnet inside the test
// folder, so that what the tool saves beside its program (the log folder in the Save System Logs
// tests) lands in that folder.
class SystemCommands : public ToolWindow {
 protected:
  void SetUp() override {
    ToolWindow::SetUp();
    // The old pointer is kept so TearDown can put it back; the new one points into the member
    // `program`, which lives until the fixture is destroyed, after TearDown has restored the old
    // one.
    savedProgram = ArgList[0];
    ArgList[0] = program.c_str();
  }
  // Restores the argument before the base TearDown runs, the reverse of SetUp's order.
  void TearDown() override {
    ArgList[0] = savedProgram;
    ToolWindow::TearDown();
  }
  // Attaches the simulated system described by `text`, opens the main window and requires it to
  // have connected. It then drops the boxes shown while connecting and clears the traffic, so each
  // test sees only the boxes and requests that follow its own click.
  void Start(const std::string& text) {
    AttachSystem(1, text);
    SetVariable("VELANTORPORTLIST", "1");
    OpenMainWindow();
    ASSERT_EQ(Text(Form().connectButton.window), "Disconnect");
    TakeShownMessageBoxes();
    simulator->Traffic().Clear();
  }
  // The click runs the whole operation before OperatorClick returns, so by the time the test
  // looks, the boxes, the units and the form already show its outcome.
  void Click(StdButtonControl& button) {
    OperatorClick(button.window.hwnd);
    Pump(50);
  }

  // Only the path is made here; the bin folder itself is created by the test that needs it.
  std::string program = folder.Path("bin/quarnet");
  const char* savedProgram = nullptr;
  // Points the image folder variable at QUARNET_IMAGE_FOLDER for the fixture's lifetime, which is
  // where the update files come from.
  SavedVariable savedImages{"VELANTORIMAGEDIR", QUARNET_IMAGE_FOLDER};
};

// A KR5 (LPC1768) at `address` that takes update files.
std::string Kr5(int address, const std::string& software, const std::string& more = "") {
  // Builds one `[unit N]` section; `more` is appended after the Software line and adds keys such
  // as Attached, AppliesUpdates, RestartTime, Logs or DebugLogs. For example, Kr5(2, "6.08r12")
  // ends "Software = 6.08r12\n" with nothing after it.
  return "[unit " + std::to_string(address) + "]\nCard = 649\nMcu = LPC1768\nBootLoaderVersion = 4\n" +
         "BootLoaderRelease = 18\nBufferSize = 8192\nUnitFlags = 0x01\nSoftware = " + software + "\n" + more;
}

// The plan question; the per-unit plan lines follow it after a blank line, as the first test
// shows.
const std::string UpdateQuestion =
    "This will update the Velantor units to software v6.10r57\r\n\r\nDo you wish to update the software?";
// Shown only when some unit runs newer software than the image: 6.10r58 against 6.10r57 brings it
// up, while an equal 6.10r57 does not.
const std::string NewerQuestion =
    "WARNING: There is a newer version of the software in the units.\r\n\r\nDo you wish to replace the software?";

// The first question shows the plan, for which every unit was only asked who it is and
// what it runs; Cancel leaves every unit as it was and the window connected.
TEST_F(SystemCommands, CancelAtTheFirstQuestionChangesNoUnit) {
  // Unit 5 is added first and carries Attached = yes; unit 2 is the second unit of the system.
  Start(Kr5(5, "6.08r12", "Attached = yes\n") + Kr5(2, "6.08r12"));
  // Cancel is the answer to the first box, the plan question.
  QueueMessageBoxAnswers({ButtonCancel});
  Click(Form().updateAllButton);
  std::vector<ShownMessageBox> boxes = TakeShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The plan lists unit 2 before unit 5 although unit 5 was described first; the line time is the
  // sum of the units' estimates, 23 s + 23 s = 46 s.
  EXPECT_EQ(boxes[0].text, UpdateQuestion +
                               "\r\n\r\nVelantor Unit 2 (KR5): 6.08r12 -> 6.10r57, update files: software, flash "
                               "programmer; about 23 s\r\nVelantor Unit 5 (KR5): 6.08r12 -> 6.10r57, update files: "
                               "software, flash programmer; about 23 s\r\nLine time: about 46 s at 115200 baud, "
                               "every resource file counted as sent.");
  EXPECT_EQ(boxes[0].caption, "Quarnet");
  EXPECT_EQ(boxes[0].style, 0x31);
  // Pings and the calls that read what a unit is: identity, advanced and extended
  // information, its text, the remote units, the virtual port.
  for (const std::string& request : simulator->Traffic().Of(TrafficKind::Received)) {
    // Checks each received request by character position: either characters 3 to 4 read "41", or
    // characters 3 to 7 read "45 10" and characters 9 to 10 are one of the listed codes. Any other
    // request means the cancelled plan wrote something.
    bool reads = request.substr(3, 2) == "41" ||
                 (request.substr(3, 5) == "45 10" &&
                  std::string("10 14 15 16 17 1B 1C").find(request.substr(9, 2)) != std::string::npos);
    EXPECT_TRUE(reads) << request;
  }
  // Versions compare as plain numbers: 6.08r12 reads as 608 and 6.10r57 as 610, without the
  // release.
  EXPECT_EQ(simulator->Unit(5)->Identity().softwareVersion, 608);
  EXPECT_EQ(simulator->Unit(2)->Identity().softwareVersion, 608);
  // Cancelling at the plan leaves the window connected, unlike cancelling at the newer-software
  // warning, which disconnects.
  EXPECT_EQ(Text(Form().connectButton.window), "Disconnect");
}

// The closing box tells what each unit runs after the restart; the window ends
// connected, with the system listed again.
TEST_F(SystemCommands, UpdateAllEndsConnectedAndSaysWhatEachUnitRuns) {
  // One remote unit, plus what the closing box must say about it: its report text after the
  // heading, its caption and its style.
  struct Case {
    std::string remote;
    std::string report;
    std::string caption;
    int style;
  };
  // Unit 2 is varied three ways: a normal update; AppliesUpdates = no, where the unit keeps its
  // old software; and a RestartTime of 3600000, where it is not back in time and the report adds
  // the advice to connect again.
  const Case cases[] = {
      {Kr5(2, "6.08r12"),
       "Velantor Unit 2 (KR5): updated, 6.08r12 -> 6.10r57\r\nVelantor Unit 5 (KR5): updated, 6.08r12 -> "
       "6.10r57\r\n\r\nSuccess: all operations are complete",
       "Information", 0x40},
      {Kr5(2, "6.08r12", "AppliesUpdates = no\n"),
       "Velantor Unit 2 (KR5): not taken, still on 6.08r12: the unit did not apply its update\r\nVelantor Unit 5 "
       "(KR5): updated, 6.08r12 -> 6.10r57\r\n\r\nComplete: some units could not be updated",
       "Error", 0x10},
      {Kr5(2, "6.08r12", "RestartTime = 3600000\n"),
       "Velantor Unit 2 (KR5): not answering after the restart\r\nVelantor Unit 5 (KR5): updated, 6.08r12 -> "
       "6.10r57\r\n\r\nNot verified: some units did not answer after the restart\r\n\r\nConnect again once the "
       "units have restarted and check their software.",
       "Error", 0x10},
  };
  // Each case attaches a fresh system and closes the window and the port at its end, so the next
  // Start connects anew.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    Start(Kr5(5, "6.08r12", "Attached = yes\n") + c.remote);
    // No answers are queued here; the plan question is still accepted, since the update runs and
    // its report follows.
    Click(Form().updateAllButton);
    std::vector<ShownMessageBox> boxes = TakeShownMessageBoxes();
    // Two boxes: the plan question and the report. A third would be the newer-software warning,
    // which none of these units should bring up.
    ASSERT_EQ(boxes.size(), 2u) << "no newer software: no warning";
    EXPECT_EQ(boxes[1].text, "Software update of all units has finished.\r\n\r\n" + c.report);
    EXPECT_EQ(boxes[1].caption, c.caption);
    EXPECT_EQ(boxes[1].style, c.style);
    // Every case ends connected, even the one where unit 2 never answered, because unit 5 answered
    // after its restart.
    EXPECT_EQ(Text(Form().connectButton.window), "Disconnect");
    EXPECT_TRUE(PelIsEnabled(Form().updateAllButton.window));
    EXPECT_GE(ListBoxCount(Form().unitList), 1) << "the system listed again";
    EXPECT_TRUE(PelIsEnabled(Form().window));
    // The log is shown while the update runs and is returned to its state from before the click;
    // here that state is hidden.
    EXPECT_FALSE(Form().LogVisible) << "the log as it was";
    // Unit 5 is updated in every case, whatever happened to unit 2.
    EXPECT_EQ(simulator->Unit(5)->Identity().softwareVersion, 610);
    CloseMainWindow();
    ClosePort();
  }
}

// While the update runs the status line says which unit of how many, what is being
// sent and how far the whole has got; afterwards it shows the console again.
TEST_F(SystemCommands, TheStatusLineShowsTheUpdatesProgress) {
  Start(Kr5(5, "6.08r12", "Attached = yes\n") + Kr5(2, "6.08r12"));
  std::vector<std::string> seen;
  // Samples the status line at 2,000,000, 4,000,000 and so on up to 58,000,000 clock units after
  // now: 29 samples in all. They fire while the click's operation advances the virtual clock.
  for (uint64_t at = 2'000'000; at < 60'000'000; at += 2'000'000) {
    clock.Schedule(clock.Now() + at, [&] { seen.push_back(Text(Form().statusLine.window)); });
  }
  Click(Form().updateAllButton);
  auto said = [&](const std::string& text) {
    return std::any_of(seen.begin(), seen.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  // Unit 2 is unit 1 of 2, the same order as the plan.
  EXPECT_TRUE(said("Unit 1 of 2, Velantor Unit 2 (KR5): software update file ")) << ::testing::PrintToString(seen);
  EXPECT_TRUE(said("Unit 2 of 2, Velantor Unit 5 (KR5): "));
  EXPECT_TRUE(said(" left")) << "the time left";
  // The progress line is emptied once the operation ends, so the status line goes back to the
  // console's latest line.
  EXPECT_TRUE(Form().ProgressLine.Empty());
}

// The stop question that the Update All command hands to the close box.
const std::string StopQuestion = "Stop the update? Units that are being updated may be left without software.";

// The close box of the disabled window asks; No lets the update run to its end.
TEST_F(SystemCommands, TheCloseBoxDuringTheUpdateAsksAndNoGoesOn) {
  Start(Kr5(5, "6.08r12", "Attached = yes\n") + Kr5(2, "6.08r12"));
  // OK accepts the plan and No answers the stop question.
  QueueMessageBoxAnswers({ButtonOk, ButtonNo});
  // Closes the main window 5,000,000 clock units into the update, while the window is disabled by
  // it.
  clock.Schedule(clock.Now() + 5'000'000, [] { DeliverClose(Form().window.hwnd); });
  Click(Form().updateAllButton);
  std::vector<ShownMessageBox> boxes = TakeShownMessageBoxes();
  // Three boxes: the plan, the stop question and the closing report.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1].text, StopQuestion);
  EXPECT_EQ(boxes[1].caption, "Quarnet");
  EXPECT_EQ(boxes[1].style, MessageYesNo | MessageIconWarning | MessageDefaultButton2) << "No is the default";
  EXPECT_NE(boxes[2].text.find("Success: all operations are complete"), std::string::npos) << boxes[2].text;
  // Answering No leaves ExitRequested unset, so the program goes on running after the update.
  EXPECT_FALSE(ExitRequested);
}

using SystemCommandsDeathTest = SystemCommands;

// Yes stops the update: the operator hears that it stopped and which unit was left
// half done, not the step that happened to fail.
TEST_F(SystemCommandsDeathTest, YesToTheCloseBoxStopsTheUpdateAndSaysWhatIsLeftToDo) {
  Start(Kr5(5, "6.08r12", "Attached = yes\n") + Kr5(2, "6.08r12"));
  // The block runs in a child process. The console sink copies the report stream to stderr, where
  // the regular expression is matched: first the line written when the stop is requested, then the
  // message naming the half-updated unit, with exit code 1.
  EXPECT_EXIT(
      {
        InstallConsoleSink([](uint8_t c) { fputc(c, stderr); });
        QueueMessageBoxAnswers({ButtonOk, ButtonYes});
        clock.Schedule(clock.Now() + 5'000'000, [] { DeliverClose(Form().window.hwnd); });
        Click(Form().updateAllButton);
      },
      testing::ExitedWithCode(1),
      "-- stop requested by the operator\r?\n(.|\n)*Stopped by the operator. Velantor Unit .+ was being sent its "
      "update files; it still runs its old software. Run Update All again, which completes the update.\r?\n");
}

// Unit 2 runs either newer software (6.10r58) or the image's own (6.10r57). Cancel is the answer
// to the warning when it comes; when no warning comes, the update runs and the window stays
// connected.
TEST_F(SystemCommands, ANewerUnitIsOnlyReplacedWhenTheOperatorSaysSo) {
  struct Case {
    std::string software;
    bool warned;
  };
  for (const Case& c : {Case{"6.10r58", true}, Case{"6.10r57", false}}) {
    SCOPED_TRACE(c.software);
    Start(Kr5(5, "6.08r12", "Attached = yes\n") + Kr5(2, c.software));
    QueueMessageBoxAnswers({ButtonOk, ButtonCancel});
    Click(Form().updateAllButton);
    std::vector<ShownMessageBox> boxes = TakeShownMessageBoxes();
    ASSERT_GE(boxes.size(), 2u);
    // The second box is the warning exactly in the newer case; otherwise it is the closing report.
    EXPECT_EQ(boxes[1].text == NewerQuestion, c.warned);
    if (c.warned) {
      ASSERT_EQ(boxes.size(), 3u);
      EXPECT_EQ(boxes[2].text, "Software update was cancelled.\r\n\r\nPlease connect again.");
      EXPECT_EQ(boxes[2].caption, "Information");
      EXPECT_EQ(simulator->Unit(5)->Identity().softwareVersion, 608) << "nothing was written";
    }
    // Cancelling at the warning comes after the units were asked what they run, so the window
    // disconnects, with the connect button reading "Connect".
    EXPECT_EQ(Text(Form().connectButton.window), c.warned ? "Connect" : "Disconnect");
    CloseMainWindow();
    ClosePort();
  }
}

TEST_F(SystemCommands, SaveSystemLogsSavesBesideTheProgramAndSaysWhere) {
  Start(Kr5(5, "6.08r12", "Attached = yes\nLogs = yes\n") + Kr5(2, "6.08r12", "Logs = yes\nDebugLogs = 0x0301\n"));
  // Creates the bin folder beside the program path, into which the VelantorLogFiles folder is
  // saved.
  std::filesystem::create_directories(folder.Path("bin"));
  Click(Form().saveSystemLogsButton);
  std::vector<ShownMessageBox> boxes = TakeShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  std::string logs = folder.Path("bin/VelantorLogFiles");
  EXPECT_EQ(boxes[0].text, "The system logs from all units have been saved into the following folder:-\r\n\r\n" + logs);
  EXPECT_EQ(boxes[0].caption, "Information");
  // Each unit's logs are saved as separate files with the unit's address in their names: _02 for
  // unit 2's debug log, _05 for unit 5's configuration log.
  std::string saved = FileText(logs + "/DebugLog_02 KQ0 KR5 0.txt");
  // The debug log begins with its number, 0301 from the DebugLogs = 0x0301 key, followed by the
  // unit address and the card, 649.
  EXPECT_EQ(saved.rfind("Debug log 0301 of unit 2 card 649\r\nentry 1", 0), 0u) << saved;
  EXPECT_FALSE(FileText(logs + "/ConfigurationLog_05 KQ0 KR5 0.txt").empty());
  // Saving logs leaves the connection as it was, unlike Update All, which connects again
  // afterwards.
  EXPECT_EQ(Text(Form().connectButton.window), "Disconnect") << "still connected";
  EXPECT_TRUE(PelIsEnabled(Form().window));
}

TEST_F(SystemCommands, ASilentUnitsLogsAreSaidToBeMissing) {
  Start(Kr5(5, "6.08r12", "Attached = yes\nLogs = yes\n") + Kr5(2, "6.08r12", "Logs = yes\n"));
  // A Mute fault on unit 2 makes it stop answering, so none of its logs can be read.
  simulator->OrderFault({.kind = FaultKind::Mute, .unit = 2});
  Click(Form().saveSystemLogsButton);
  std::vector<ShownMessageBox> boxes = TakeShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error");
  // The Not saved section comes first, with the silent unit named; only after it comes the folder
  // of the logs that were saved.
  EXPECT_EQ(boxes[0].text.rfind("Not saved:\r\nVelantor Unit 2: did not answer, none of its logs was read.\r\n\r\n"
                                "The other system logs have been saved into the following folder:-",
                                0),
            0u)
      << boxes[0].text;
}

}  // namespace
