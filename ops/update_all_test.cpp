// Update All as a value, against simulated systems in virtual time: what the operator
// is asked, what the plan says of each unit before anything changes, and what the
// result says of each unit.
#include "ops/update_all.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/simulated_system_fixture.h"

namespace {

using UpdateAllOperation = SimulatedSystem;

// A KR5 (LPC1768) that takes update files, at `software`; `more` added.
std::string Kr5(int address, const std::string& software, const std::string& more = "") {
  // Only the 6.10r57 unit gets these two keys; the "current" case expects such a unit to be
  // reported AlreadyCurrent.
  std::string checks = software == "6.10r57" ? "Checksum = 0x46199722\nSoftwareCrc = 0x687D\n" : "";
  // `more` is appended last, so its keys override the defaults above in the same section.
  return "[unit " + std::to_string(address) + "]\nCard = 649\nMcu = LPC1768\nBootLoaderVersion = 4\n" +
         "BootLoaderRelease = 18\nBufferSize = 8192\nUnitFlags = 0x01\nSoftware = " + software + "\n" + checks + more;
}

// Every question the operator hook was asked, in order.
std::vector<std::string> asked;
// The answers still to give, taken from the front.
std::vector<bool> answers;

bool Answer(const String& question) {
  asked.emplace_back(question.View());
  // An empty queue answers yes. For example, {true, false} answers yes, then no, then yes to
  // anything after that.
  bool yes = answers.empty() || answers.front();
  if (!answers.empty()) answers.erase(answers.begin());
  return yes;
}

// What every simulated unit runs and holds: its program, version, files and flash.
std::string State(Simulator& simulator) {
  // One line per unit: address:program:version.build, then every file's key, data and properties,
  // then every flash bank's bytes. Comparing two whole strings detects any change to any unit.
  std::string state;
  for (SimUnit& unit : simulator.Units()) {
    state += std::to_string(unit.Address()) + ":" + std::to_string(static_cast<int>(unit.program)) + ":" +
             std::to_string(unit.Identity().softwareVersion) + "." + std::to_string(unit.Identity().softwareBuild);
    for (const auto& [key, file] : unit.files) {
      state += " " + std::to_string(key.first) + "/" + std::to_string(key.second) + "=" +
               std::string(file.data.begin(), file.data.end()) + std::string(file.properties.begin(), file.properties.end());
    }
    for (const auto& [bank, memory] : unit.flash.memory.banks) {
      state += " flash" + std::to_string(bank) + "=" + std::string(memory.bytes.begin(), memory.bytes.end());
    }
    state += "\n";
  }
  return state;
}

// Globals, because the hook is a plain function that cannot capture the test's state.
Simulator* watched = nullptr;
std::string stateBefore;
bool changedBeforeAnswer = false;

// Answers as `answers` says, after noting whether any unit was changed by then.
bool AnswerAfterLooking(const String& question) {
  // Compared at every question, before answering, so any change made before the first question
  // sets the flag.
  if (State(*watched) != stateBefore) changedBeforeAnswer = true;
  return Answer(question);
}

TEST_F(UpdateAllOperation, EachUnitsResultIsAValue) {
  struct Case {
    const char* what;
    std::string remote;
    UnitUpdateResult result;
    bool verified;
  };
  // Only the remote unit at address 2 varies; the port unit at 5 is already at 6.10r57 in every
  // case.
  const Case cases[] = {
      {"updated", Kr5(2, "6.08r12"), UnitUpdateResult::Updated, true},
      {"current", Kr5(2, "6.10r57"), UnitUpdateResult::AlreadyCurrent, true},
      {"refuses its update files", Kr5(2, "6.08r12", "AppliesUpdates = no\n"), UnitUpdateResult::NotTaken, true},
      {"cannot take update files", Kr5(2, "5.80r03"), UnitUpdateResult::NotUpdated, true},
      {"does not come back", Kr5(2, "6.08r12", "RestartTime = 3600000\n"), UnitUpdateResult::NotAnswering, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restarts the simulated system, so each case begins from its own units.
    Start(Kr5(5, "6.10r57", "Attached = yes\n") + c.remote);
    UnitInfo local = Connected();
    asked.clear();
    // Static because the result is large.
    static UpdateAllResult result;
    UpdateAll(local, OperationHooks{Answer, nullptr}, UpdateAllChoices{}, result);
    ASSERT_TRUE(result.ran);
    // The outcome lists the remote unit first and the port unit second.
    ASSERT_EQ(result.outcome.count, 2);
    EXPECT_EQ(result.outcome.units[0].address, 2);
    EXPECT_EQ(result.outcome.units[0].result, c.result);
    EXPECT_EQ(result.outcome.units[1].result, UnitUpdateResult::AlreadyCurrent) << "the unit on the port";
    // Only the unit that takes an hour to restart leaves the outcome unverified.
    EXPECT_EQ(result.outcome.verified, c.verified);
    // Updated and AlreadyCurrent count as success; every other result does not.
    EXPECT_EQ(UpdateAllSucceeded(result), c.result == UnitUpdateResult::Updated ||
                                              c.result == UnitUpdateResult::AlreadyCurrent);
    EXPECT_EQ(asked.size(), 1u) << "no unit runs a later build: one question";
  }
}

// A No to either question changes no unit; the second is asked only when a unit runs
// a later build than the tool's.
TEST_F(UpdateAllOperation, ADeclinedQuestionChangesNoUnit) {
  struct Case {
    std::vector<bool> answers;
    size_t questions;
  };
  // {false} declines the plan question: one question, contacted false. {true, false} accepts it,
  // then declines the warning that unit 2 runs 6.10r58, later than 6.10r57: two questions,
  // contacted true.
  for (const Case& c : {Case{{false}, 1}, Case{{true, false}, 2}}) {
    Start(Kr5(5, "6.08r12", "Attached = yes\n") + Kr5(2, "6.10r58"));
    UnitInfo local = Connected();
    asked.clear();
    answers = c.answers;
    static UpdateAllResult result;
    UpdateAll(local, OperationHooks{Answer, nullptr}, UpdateAllChoices{}, result);
    EXPECT_FALSE(result.ran);
    EXPECT_EQ(result.contacted, c.questions == 2);
    EXPECT_FALSE(UpdateAllSucceeded(result));
    ASSERT_EQ(asked.size(), c.questions);
    // The plan line shows unit 2 going back from 6.10r58 to 6.10r57.
    EXPECT_EQ(asked[0].rfind("This will update the Velantor units to software v6.10r57\r\n\r\nDo you wish to update "
                             "the software?\r\n\r\nVelantor Unit 2 (KR5): 6.10r58 -> 6.10r57, update files",
                             0),
              0u)
        << asked[0];
    if (c.questions == 2) {
      EXPECT_EQ(asked[1].rfind("WARNING: There is a newer version", 0), 0u);
    }
    // Both units keep their versions (608 and 610) after either refusal.
    EXPECT_EQ(simulator->Unit(5)->Identity().softwareVersion, 608);
    EXPECT_EQ(simulator->Unit(2)->Identity().softwareVersion, 610);
  }
}

// Unit 9 cannot be updated, each case for another reason its identity tells: the
// question names it and why, and no unit has changed when it is asked. No leaves every
// unit as it was; OK updates the others and leaves unit 9 as it was. The shell's run
// is refused, nothing changed, unless --skip names unit 9.
TEST_F(UpdateAllOperation, AUnitThatCannotBeUpdatedIsNamedBeforeAnyUnitChanges) {
  struct Case {
    const char* more;
    const char* reason;
  };
  // Each case adds one key to unit 9 that makes it impossible to update, paired with the reason
  // text expected in the question and the outcome.
  const Case cases[] = {
      {"BootLoaderVersion = 2\n", "boot loader version 2, which Quarnet's flash programmers do not serve"},
      {"UnitFlags = 0x81\n", "a pre-production board"},
      {"BuildIncrement = 2\n", "it runs a later build (build increment 2), which Quarnet never takes back"},
      {"BootLoaderRelease = 13\n", "boot loader release 13: update files need boot loader release 14 or later"},
      {"UnitFlags = 0x00\n", "it takes no update files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.more);
    // false answers No to the plan question; true answers OK.
    for (bool goOn : {false, true}) {
      // The later keys of a section win over the earlier ones.
      Start(Kr5(5, "6.10r57", "Attached = yes\n") + Kr5(2, "6.08r12") + Kr5(9, "6.08r12", c.more));
      UnitInfo local = Connected();
      // Snapshot taken after connecting and before UpdateAll, so only changes made by the
      // operation count.
      watched = simulator.get();
      stateBefore = State(*simulator);
      changedBeforeAnswer = false;
      asked.clear();
      answers = {goOn};
      static UpdateAllResult result;
      UpdateAll(local, OperationHooks{AnswerAfterLooking, nullptr}, UpdateAllChoices{}, result);
      EXPECT_FALSE(changedBeforeAnswer);
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_NE(asked[0].find(std::string("Velantor Unit 9 (KR5): 6.08r12, cannot be updated: ") + c.reason),
                std::string::npos)
          << asked[0];
      // Singular wording, since exactly one unit cannot be updated.
      EXPECT_NE(asked[0].find("Velantor Unit 9 (KR5) cannot be updated and is left as it is. OK updates the other "
                              "units."),
                std::string::npos);
      ASSERT_EQ(UnitsThatCannot(result.plan), 1);
      EXPECT_EQ(result.ran, goOn);
      if (!goOn) {
        // No leaves every unit, file and flash bank as it was.
        EXPECT_EQ(State(*simulator), stateBefore);
        continue;
      }
      // OK brought unit 2 to 610 while unit 9 stayed at 608 and received no files.
      EXPECT_EQ(simulator->Unit(2)->Identity().softwareVersion, 610);
      EXPECT_EQ(simulator->Unit(9)->Identity().softwareVersion, 608);
      EXPECT_TRUE(simulator->Unit(9)->files.empty()) << "no update file reached unit 9";
      const UnitUpdateOutcome* nine = FindOutcome(result.outcome, 9);
      ASSERT_NE(nine, nullptr);
      EXPECT_EQ(nine->result, UnitUpdateResult::NotUpdated);
      // The outcome line repeats the reason the question gave.
      EXPECT_NE(UnitOutcomeLine(*nine).View().find(c.reason), std::string_view::npos);
      // A unit left behind means the run did not succeed.
      EXPECT_FALSE(UpdateAllSucceeded(result));
    }
  }
}

TEST_F(UpdateAllOperation, TheShellsRunIsRefusedUnlessSkipNamesEachUnitThatCannotBeUpdated) {
  struct Case {
    std::vector<uint8_t> skip;
    bool ran;
    const char* refusal;
  };
  // No skip refuses on unit 9. Skipping 2 is refused because unit 2 can be updated, and skipping 7
  // because no unit 7 exists. Skipping exactly 9 is accepted; its empty refusal text matches
  // through find("") returning 0.
  const Case cases[] = {
      {{}, false, "Velantor Unit 9 (KR5) cannot be updated: boot loader version 2"},
      {{9, 2}, false, "--skip 2: unit 2 can be updated: --skip names only units that cannot"},
      {{9, 7}, false, "--skip 7: unit 7 is not in the system"},
      {{9}, true, ""},
  };
  for (const Case& c : cases) {
    Start(Kr5(5, "6.10r57", "Attached = yes\n") + Kr5(2, "6.08r12") + Kr5(9, "6.08r12", "BootLoaderVersion = 2\n"));
    UnitInfo local = Connected();
    stateBefore = State(*simulator);
    UpdateAllChoices choices;
    choices.refuseUnitsThatCannot = true;
    // Fills the fixed array from the case's list.
    for (uint8_t address : c.skip) choices.skip[choices.skipCount++] = address;
    // The check runs first and must leave the system unchanged, so the real run that follows sees
    // the same units.
    for (bool check : {true, false}) {
      SCOPED_TRACE(std::to_string(c.skip.size()) + (check ? " check" : " run"));
      choices.checkOnly = check;
      asked.clear();
      static UpdateAllResult result;
      UpdateAll(local, OperationHooks{Answer, nullptr}, choices, result);
      // Acceptance depends only on the plan and --skip, so it is the same for the check and the
      // run.
      EXPECT_EQ(PlanAccepted(result), c.ran);
      EXPECT_NE(result.refusal.View().find(c.refusal), std::string_view::npos) << result.refusal.View();
      EXPECT_EQ(result.ran, c.ran && !check);
      // A refused run and a check ask nothing; an accepted run asks only the plan question, since
      // no unit runs a later build.
      EXPECT_EQ(asked.size(), c.ran && !check ? 1u : 0u) << "a refused run and a check ask nothing";
      // A check or a refused run must leave every unit exactly as it was.
      if (check || !c.ran) {
        EXPECT_EQ(State(*simulator), stateBefore);
      }
    }
  }
}

}  // namespace
