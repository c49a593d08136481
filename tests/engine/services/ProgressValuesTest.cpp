/*
 * Checks how the values changed in a session are merged into what the save turns out to hold.
 * set() notes for each changed key what was stored, rebase() applies the changes to a newly read
 * save, and markStored() makes the current values the stored ones. A table runs each merge rule on
 * its own, and a second test follows the record of changes through one such round.
 */
#include "engine/services/ProgressValues.h"

#include <gtest/gtest.h>

#include <climits>

namespace eng {
namespace {

using Rule = ProgressValues::MergeRule;
using Values = ProgressValues::Values;

// The session started from `stored`, set `session`; the save turned out to hold `onDisk`.
struct MergeCase {
  const char* name;
  Rule rule;
  // `session` lists only the keys that are set, while `merged` is the whole result, with the keys
  // found only in the save.
  Values stored, session, onDisk, merged;
};

// AddChange carries over the difference: from 50 to 20 is -30, so a save of 500 becomes 470. A key
// that was not stored counts from 0, so 116 on top of 100000 gives 100116. If the save lacks the
// key, the session's 9 is kept, not the difference of 4.
const MergeCase kMergeCases[] = {
    {"coins earned from a save that read as nothing", Rule::AddChange, {}, {{"k", 116}}, {{"k", 100000}}, {{"k", 100116}}},
    {"coins spent", Rule::AddChange, {{"k", 50}}, {{"k", 20}}, {{"k", 500}}, {{"k", 470}}},
    {"a sum past the 32-bit range stops at its end", Rule::AddChange, {}, {{"k", 10}}, {{"k", INT32_MAX - 1}},
     {{"k", INT32_MAX}}},
    {"a record kept larger: the save's", Rule::KeepLarger, {}, {{"k", 23}}, {{"k", 50}}, {{"k", 50}}},
    {"a record kept larger: the session's", Rule::KeepLarger, {}, {{"k", 60}}, {{"k", 50}}, {{"k", 60}}},
    {"a choice takes the session's", Rule::TakeLatest, {}, {{"k", 1}}, {{"k", 2}}, {{"k", 1}}},
    {"a key only the save has stays", Rule::AddChange, {}, {{"k", 1}}, {{"k", 1}, {"other", 7}},
     {{"k", 2}, {"other", 7}}},
    {"a changed key the save lacks keeps the session's value", Rule::AddChange, {{"k", 5}}, {{"k", 9}}, {}, {{"k", 9}}},
};

TEST(ProgressValues, ChangesMergeIntoWhatIsReallyStoredByTheKeysRule) {
  for (const MergeCase& c : kMergeCases) {
    SCOPED_TRACE(c.name);
    ProgressValues values(c.stored);
    for (const auto& [key, value] : c.session) values.set(key, value);
    values.rebase(c.onDisk, [&c](const std::string&) { return c.rule; });
    EXPECT_EQ(values.values(), c.merged);
    EXPECT_TRUE(values.hasChanges()) << "the merged values are still to be written";
    // A second look at the same save merges nothing twice.
    values.rebase(c.onDisk, [&c](const std::string&) { return c.rule; });
    // After the first merge the change has to count from the save: 100116 over 100000 is still
    // 116, so the same sum comes out. Counted from the old start, the coins would be added again.
    EXPECT_EQ(values.values(), c.merged);
  }
}

TEST(ProgressValues, TracksWhatChangedSinceItWasStored) {
  ProgressValues values({{"a", 1}, {"b", 2}});
  EXPECT_FALSE(values.set("a", 1)) << "the same value is no change";
  EXPECT_FALSE(values.hasChanges());
  values.set("a", 5);
  values.set("a", 6);
  values.set("c", 3);
  EXPECT_EQ(values.changes().at("a"), 1) << "the first change remembers what was stored";
  // An empty optional marks a key that was not stored at all, as opposed to one stored as 0.
  EXPECT_EQ(values.changes().at("c"), std::nullopt);
  // The stored values are the current ones with the changes undone: "a" is 1 again and "c" is
  // gone.
  EXPECT_EQ(values.storedValues(), (Values{{"a", 1}, {"b", 2}}));
  values.markStored();
  EXPECT_FALSE(values.hasChanges());
  EXPECT_EQ(values.storedValues(), (Values{{"a", 6}, {"b", 2}, {"c", 3}}));
  // Everything counted as new: merged whole into another save.
  values.treatAllAsChanged();
  // Without a rule function the change is added. All of "a" now counts as new, so 10 + 6 gives 16;
  // "b" and "c", which this save lacks, keep their values.
  values.rebase({{"a", 10}}, nullptr);
  EXPECT_EQ(values.values(), (Values{{"a", 16}, {"b", 2}, {"c", 3}}));
}

}  // namespace
}  // namespace eng
