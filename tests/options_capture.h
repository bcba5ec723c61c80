// Runs a command-line parse with its standard output and error captured.
#pragma once

#include <gtest/gtest.h>
#include <string>

struct cParseOutcome {
  bool ok;
  std::string out;
  std::string err;
};

template <typename Args>
cParseOutcome RunParse(Args& args)
{
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const bool ok = args.Parse();
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  return { ok, out, err };
}
