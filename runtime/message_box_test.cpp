/*
 * Tests the three ways ShowMessage gets an answer: the headless responder, which writes to the
 * captured console and takes the default button; a responder installed in its place; and the
 * unseen mode set after a stop signal, which passes over the installed one. The fixture captures
 * console output for each test and restores the headless responder afterwards.
 */
#include "runtime/message_box.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/console_capture.h"

namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  // Runs even when a test fails before its own reset, so a lambda installed by one test never
  // answers the next test's boxes.
  void TearDown() override { InstallMessageResponder(nullptr); }

  ConsoleCapture console;
};

TEST_F(MessageBoxTest, HeadlessBoxIsWrittenAndTakesTheDefaultButton) {
  struct Case {
    int style;
    int button;
  };
  // Traced: MessageYesNoCancel | MessageDefaultButton2 is 0x103; the low four bits, 0x03, choose
  // the Yes/No/Cancel branch and the 0x100 bit the second button, so the answer is No, not Cancel.
  for (auto [style, button] : {Case{MessageOk | MessageIconError, ButtonOk},
                               Case{MessageOkCancel | MessageIconWarning, ButtonOk},
                               Case{MessageYesNoCancel | MessageIconQuestion, ButtonYes},
                               Case{MessageYesNo | MessageIconQuestion, ButtonYes},
                               Case{MessageOkCancel | MessageDefaultButton2, ButtonCancel},
                               Case{MessageYesNo | MessageIconWarning | MessageDefaultButton2, ButtonNo},
                               Case{MessageYesNoCancel | MessageDefaultButton2, ButtonNo}}) {
    EXPECT_EQ(ShowMessage("Update all units?", "Quarnet", style), button) << style;
  }
  EXPECT_TRUE(console.Said("Quarnet: Update all units?")) << console.Text();
}

TEST_F(MessageBoxTest, AnInstalledResponderAnswersInstead) {
  // Static because the responder is a plain function pointer: a capture-less lambda can reach
  // statics but not locals.
  static String seen;
  InstallMessageResponder([](const String& text, const String& caption, int style) {
    seen = Concatenate(caption, text);
    return style == MessageYesNo ? ButtonNo : ButtonCancel;
  });
  EXPECT_EQ(ShowMessage("Overwrite?", "Quarnet", MessageYesNo), ButtonNo);
  EXPECT_EQ(seen, "QuarnetOverwrite?");
  // The installed responder writes nothing, so an empty console shows that the headless one was
  // not called.
  EXPECT_TRUE(console.Text().empty());
  InstallMessageResponder(nullptr);
  EXPECT_EQ(ShowMessage("Done", "Information", MessageOk), ButtonOk);
  EXPECT_TRUE(console.Said("Information: Done"));
}

TEST_F(MessageBoxTest, AfterAStopSignalBoxesAreOnlyWritten) {
  static int asked = 0;
  InstallMessageResponder([](const String&, const String&, int) {
    ++asked;
    return ButtonNo;
  });
  AnswerMessagesUnseen(true);
  EXPECT_EQ(ShowMessage("Aborted", "Fatal Error", MessageOk | MessageIconError), ButtonOk);
  // Yes, the first button, shows that the headless responder answered; the installed one would
  // have said No.
  EXPECT_EQ(ShowMessage("Replace?", "Quarnet", MessageYesNo), ButtonYes);
  AnswerMessagesUnseen(false);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(console.Said("Fatal Error: Aborted")) << console.Text();
}

}  // namespace
