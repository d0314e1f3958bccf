#pragma once
// A scratch agent for tests of the agent's Win32 side: a package file whose configuration names
// "Product.info" (so the settings file is "Product.original") opened as the program package,
// a fresh scratch folder as AgentFolder(), and a fresh AgentState(). All undone afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "../unit/package_fixture.h"
#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "package/program_package_win32.h"
#include "util/files_win32.h"
#include "util/system_win32.h"

class AgentFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = TempDir(true) + "ox_agent_" + std::to_string(GetCurrentProcessId()) + "\\";
    DeleteTree(folder_, true);
    ASSERT_TRUE(ForceDirectories(folder_));
    const std::string agent = folder_ + "ProductAgent.exe";
    ASSERT_TRUE(WriteFileData(agent, fixture::BuildPackage(fixture::TypicalParts()), 0, false));
    OpenProgramPackage(agent);
    SetAgentFolder(folder_);
    AgentState() = TAgentState{};
  }
  void TearDown() override {
    AgentState() = TAgentState{};
    SetAgentFolder("");
    FreeProgramPackage();
    DeleteTree(folder_, true);
  }
  // INI text with "\n" line ends, written with CR LF.
  static bool WriteIni(const std::string& path, const std::string& text) {
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return WriteFileData(path, crlf, 0, false);
  }
  bool WriteSettings(const std::string& text) { return WriteIni(OriginalFilePath(), text); }
  bool WriteInfo(const std::string& text) { return WriteIni(InfoFilePath(), text); }

  std::string folder_;
};
