// Tables of conversion cases: each case a document, the routines run on it in order, and the
// dump (see fixture.h) they must leave, with no message shown. A test file gives its table
// a suite of its own:
//
//   using Case = fixture::RoutineCase;
//   class HeadingCases : public fixture::RoutineCases {};
//   TEST_P(HeadingCases, Converts) { ExpectConverts(); }
//   INSTANTIATE_TEST_SUITE_P(Hash, HeadingCases, ::testing::Values(Case{...}, ...),
//                            fixture::CaseName);
//
// and where every case runs the same one routine, OneRoutineCases<routine> with cases of
// name, input and dump.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/routine.h"
#include "support/fixture.h"

namespace fixture {

// Runs `steps` in order on a document of `in`: the dump is `out`, and nothing was shown.
inline void ExpectConverts(const std::vector<convert::Routine>& steps, const std::string& in,
                           const std::string& out) {
  Bench b(in);
  for (convert::Routine r : steps) r(*b.hostDoc, b.ctx);
  EXPECT_EQ(Dump(*b.doc), out);
  EXPECT_EQ(b.Messages(), "");
}

struct RoutineCase {
  const char* name;
  std::vector<convert::Routine> steps;
  std::string in;
  std::string out;
};

class RoutineCases : public ::testing::TestWithParam<RoutineCase> {
 protected:
  void ExpectConverts() const {
    const RoutineCase& c = GetParam();
    fixture::ExpectConverts(c.steps, c.in, c.out);
  }
};

struct TextCase {
  const char* name;
  std::string in;
  std::string out;
};

template <convert::Routine R>
class OneRoutineCases : public ::testing::TestWithParam<TextCase> {
 protected:
  void ExpectConverts() const {
    const TextCase& c = GetParam();
    fixture::ExpectConverts({R}, c.in, c.out);
  }
};

// A case's test name: its `name`.
inline constexpr auto CaseName = [](const auto& info) { return std::string(info.param.name); };

}  // namespace fixture
