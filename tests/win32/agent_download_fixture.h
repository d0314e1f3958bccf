#pragma once
// The scratch agent of agent_fixture.h with a package token that decodes (so that files can be
// ours or foreign), a source folder to download from, setup files carrying a token, and a robot
// that answers the agent's message boxes from inside their own message loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_fixture.h"
#include "window_robot.h"

namespace agent_download {

constexpr const char* AgentName = "ProductAgent.exe";
constexpr const char* InfoName = "Product.info";
constexpr const char* SettingsName = "Product.original";
constexpr const char* Identity = "product-7";

bool WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
// A setup executable whose package carries the token of `identity`, padded with `padding`
// stored bytes so that it can be made large.
std::string UpdatePackage(const std::string& identity, size_t padding = 0);
// The same with the token text as given.
std::string SetupWithToken(const std::string& token, size_t padding = 0);
// A well-formed token (its check byte holds) that decodes to the empty text.
std::string EmptyDecodingToken();

// The agent (Identity's token) in agentDir_, an empty sourceDir_, and test mode on with the
// source folder as the test location, so that nothing goes to the network.
class AgentTest : public AgentFolderTest {
protected:
  void SetUp() override;
  void TearDown() override;
  std::string agentDir_, sourceDir_;
};

// Answers the next "OxMsgBox" of this thread with Escape and keeps its text.
class BoxAnswerer {
public:
  BoxAnswerer();
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;
  const std::vector<std::string>& Texts() const { return texts_; }

private:
  std::vector<std::string> texts_;
  window_robot::WindowRobot robot_;  // last: it may act as soon as it is made
};

}  // namespace agent_download
