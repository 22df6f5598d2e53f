// What "Check every card" asks names each card with the time its check takes, and a card the
// check refuses at once with why, never with a time it will not take.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "batch/batch_texts.h"
#include "batch/card_batch.h"
#include "support/passthrough_card.h"
#include "support/test_services.h"
#include "support/tmpfs_card.h"

namespace {

TEST(CheckQuestion, ACardTheCheckRefusesIsNamedWithWhy) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: mounting cards is skipped";
    TestServices s;
    PassThroughCard fuse(s.dir / "fuse");
    TmpfsCard small("512k", "small"), roomy("64m", "roomy");
    if (!fuse.ready() || !small.mounted() || !roomy.mounted()) GTEST_SKIP() << "no mounts here";
    s.drives.roots = {{'E', fuse.path()}, {'F', small.path()}, {'G', roomy.path()}};
    s.drives.descriptions = {{'E', "FUSECARD"}, {'F', "SMALL"}, {'G', "ROOMY"}};
    std::string question = BatchQuestion(s.drives, CardWork{nullptr, true});
    EXPECT_NE(question.find("\nE:  FUSECARD  (not checked: its file system is run by a helper "
                            "program (FUSE))\n"),
              std::string::npos)
        << question;
    EXPECT_NE(question.find("\nF:  SMALL  (not checked: less than 1 MB free)\n"), std::string::npos)
        << question;
    EXPECT_NE(question.find("\nG:  ROOMY  (64.0 MB free: about "), std::string::npos) << question;
}

}  // namespace
