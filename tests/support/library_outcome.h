// How a hostile library is meant to end, and the check of how it did: refused at load, refused
// once the waiting file is parsed, or accepted; a refusal is one line naming each of `says`.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

enum class Fails { AtLoad, WhenParsed, Never };

inline void expectOutcome(Fails fails, bool loaded, const std::string& message,
                          const std::vector<std::string>& says) {
    switch (fails) {
    case Fails::Never:
        EXPECT_EQ(message, "");
        return;
    case Fails::AtLoad:
        EXPECT_FALSE(loaded) << "found only once parsed: " << message;
        break;
    case Fails::WhenParsed:
        EXPECT_TRUE(loaded) << "refused at load, not once parsed: " << message;
        break;
    }
    ASSERT_NE(message, "") << "accepted";
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    for (auto& part : says)
        EXPECT_NE(message.find(part), std::string::npos) << "no <" << part << "> in: " << message;
}
