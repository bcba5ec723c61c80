#include "model/o_connec.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Tags that differ in one character, in case, by a trailing blank, beyond Latin-1, and
// in length, beside the empty tag and the reader's stand-in for a tag left out.
QStringList DistinctTags()
{
  return {QString(),
          QStringLiteral("a"),
          QStringLiteral("A"),
          QStringLiteral("a "),
          QStringLiteral("?"),
          QString::fromUtf8("\xce\xa9\xce\xbc"),
          QString(1000, QLatin1Char('t')),
          QString(1000, QLatin1Char('t')) + QLatin1Char('u')};
}

} // namespace

// Every pair of tags: each reference reads back its own tag, a copy keeps it, two
// references are equal exactly when their tags are, and an exchange swaps the tags.
TEST(ContactRefRouteTags, EachReferenceKeepsItsOwnTagThroughCopiesAndExchanges)
{
  const QStringList tags = DistinctTags();
  for (int i = 0; i < tags.size(); ++i)
    for (int j = 0; j < tags.size(); ++j) {
      SCOPED_TRACE(testing::Message() << "tags " << i << " and " << j);
      oContactRef first, second;
      first.Set(nullptr, nullptr, tags[i]);
      second.Set(nullptr, nullptr, QString(tags[j].constData(), tags[j].size()));
      EXPECT_EQ(first.GetRouteTag(), tags[i]);
      EXPECT_EQ(second.GetRouteTag(), tags[j]);
      const oContactRef copy(first);
      EXPECT_EQ(copy.GetRouteTag(), tags[i]);
      EXPECT_TRUE(copy.Equals(&first));
      EXPECT_EQ(first.Equals(&second), i == j);
      first.Exchange(&second);
      EXPECT_EQ(first.GetRouteTag(), tags[j]);
      EXPECT_EQ(second.GetRouteTag(), tags[i]);
    }
}

// Boards are read on several threads at once: tags met for the first time on each keep
// their own texts, tags that several threads meet together are one, and the numbers go
// well past two bytes.
TEST(ContactRefRouteTags, TagsMetOnSeveralThreadsAtOnceKeepTheirTexts)
{
  constexpr int threadCount = 4;
  constexpr int perThread = 20000;
  const auto tagOf = [](int thread, int k) {
    // Every tenth tag is shared by all the threads.
    return k % 10 == 0 ? QStringLiteral("shared %1").arg(k) : QStringLiteral("thread %1 tag %2").arg(thread).arg(k);
  };
  std::vector<std::vector<std::unique_ptr<oContactRef>>> made(threadCount);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t)
    threads.emplace_back([&, t] {
      ++ready;
      while (ready < threadCount) {
      }
      for (int k = 0; k < perThread; ++k) {
        made[size_t(t)].push_back(std::make_unique<oContactRef>());
        made[size_t(t)].back()->Set(nullptr, nullptr, tagOf(t, k));
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < threadCount; ++t)
    for (int k = 0; k < perThread; ++k) {
      ASSERT_EQ(made[size_t(t)][size_t(k)]->GetRouteTag(), tagOf(t, k)) << "thread " << t << " tag " << k;
      if (k % 10 == 0 && t > 0) {
        ASSERT_TRUE(made[size_t(t)][size_t(k)]->Equals(made[0][size_t(k)].get())) << k;
      } else if (k > 0) {
        ASSERT_FALSE(made[size_t(t)][size_t(k)]->Equals(made[size_t(t)][size_t(k - 1)].get())) << k;
      }
    }
}
