// A test fixture: the simulated system of simulated_system_fixture.h, with the program
// file in a folder of the test's own, so that what Quarnet keeps beside itself (the
// saved unit logs) lands there.
#pragma once

#include <string>

#include "runtime/program_state.h"
#include "testing/temporary_folder.h"
#include "update/simulated_system_fixture.h"

class SimulatedSystemInFolder : public SimulatedSystem {
 protected:
  void SetUp() override {
    SimulatedSystem::SetUp();
    savedProgram = ArgList[0];
    ArgList[0] = program.c_str();
  }
  void TearDown() override {
    ArgList[0] = savedProgram;
    SimulatedSystem::TearDown();
  }

  TemporaryFolder folder{"logs"};
  std::string program = folder.Path("quarnet");
  const char* savedProgram = nullptr;
};
