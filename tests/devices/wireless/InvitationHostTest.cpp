/*
 * Checks how a host name becomes a .local name: the text before the first dot is kept, and "Mac"
 * replaces it when empty.
 */
#include "devices/wireless/InvitationHost.h"

#include <QHostInfo>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(InvitationHost, FirstLabelOfTheHostNameOnLocal) {
    const struct {
        const char* hostName;
        const char* host;
    } cases[] = {
        {"studio", "studio.local"},
        {"studio.example.org", "studio.local"},
        {"", "Mac.local"},
        {".", "Mac.local"},
    };
    for (const auto& c : cases) EXPECT_EQ(invitationHost(QString::fromUtf8(c.hostName)), QString::fromUtf8(c.host));
}

TEST(InvitationHost, ThisMachine) {
    // The machine's name varies, so the expected value comes from the same rule.
    EXPECT_EQ(localInvitationHost(), invitationHost(QHostInfo::localHostName()));
    EXPECT_TRUE(localInvitationHost().endsWith(QStringLiteral(".local")));
}
