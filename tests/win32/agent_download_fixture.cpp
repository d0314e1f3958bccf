/*
 * Builds the files the agent download tests use and prepares their scratch agent. UpdatePackage
 * and SetupWithToken write a one-volume package whose config names the info and agent files and
 * carries a token. AgentTest::SetUp writes such a package over the base fixture's agent file,
 * reopens it, and points test mode at an empty source folder. BoxAnswerer dismisses message boxes
 * with Escape and records their text.
 */
#include "agent_download_fixture.h"

#include "agent/agent_settings_win32.h"
#include "agent/agent_state.h"
#include "agent/agent_window_win32.h"
#include "package/package_writer.h"
#include "package/program_package_win32.h"
#include "../unit/package_fixture.h"
#include "util/files_win32.h"
#include "util/system_win32.h"
#include "util/unique_any_win32.h"

namespace agent_download {

// Creates or truncates the file and succeeds only when every byte was written, so an empty string
// yields an empty file and true.
bool WriteBytes(const std::string& path, const std::string& bytes) {
  UniqueFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::string ReadBytes(const std::string& path) { return ReadFilePart(path, 0, false, 0); }

std::string UpdatePackage(const std::string& identity, size_t padding) {
  return SetupWithToken(EncodeToken(identity, [] { return 0x2468u; }), padding);
}

std::string EmptyDecodingToken() {
  // Key byte and closing byte equal (no XOR), no padding, one byte of tail: nothing is left
  // between them. The check byte 0x21 is the sum of the others; hex digits are shifted by 50.
  std::string token;
  for (char c : std::string("1000012110")) token += char(c + 50);
  return token;
}

std::string SetupWithToken(const std::string& token, size_t padding) {
  PackageConfig config;
  config.UpdateUrl = "http://127.0.0.1:9/";
  config.InfoFileName = InfoName;
  config.AgentFileName = AgentName;
  config.PackageToken = token;
  PackageLayout layout;
  layout.LangBlock = EncodeLanguageBlock({{"English", {{"s1", "Unpacking"}}}});
  layout.ConfigBlock = EncodeConfigBlock(config);
  layout.Level = 0;
  MemoryVolumes volumes;
  PackageWriter writer(volumes, layout);
  bool ok = writer.Begin(fixture::Stub()) &&
            writer.AddChunk("Engine.exe*", 0, std::string(padding + 10, 'e')) && writer.Finish();
  // A failed step, or output split over more than one volume, yields an empty string.
  return ok && volumes.Volumes.size() == 1 ? volumes.Volumes[0] : std::string();
}

void AgentTest::SetUp() {
  AgentFolderTest::SetUp();
  agentDir_ = folder_;
  sourceDir_ = folder_ + "source\\";
  ASSERT_TRUE(ForceDirectories(sourceDir_));
  std::string agent = agentDir_ + AgentName;
  // Releases the package the base class opened at this same path, because the file is overwritten
  // here and then reopened with the Identity token.
  FreeProgramPackage();
  ASSERT_TRUE(WriteBytes(agent, UpdatePackage(Identity)));
  OpenProgramPackage(agent);
  AgentState().testMode = true;
  AgentState().testModeUrl = sourceDir_;
  SetAgentWindow({});
}

void AgentTest::TearDown() {
  SetAgentWindow({});
  AgentFolderTest::TearDown();
}

BoxAnswerer::BoxAnswerer()
    : robot_(
          "OxMsgBox",
          [this](HWND box) {
            // Keeps the box text, then dismisses the box with Escape; this happens for each such
            // window.
            texts_.push_back(window_robot::ShownText(box));
            PostMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0);
          },
          0, window_robot::WindowRobot::Acts::OnEachWindow) {}

}  // namespace agent_download
