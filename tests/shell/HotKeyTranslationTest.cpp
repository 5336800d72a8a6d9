/*
 * Checks the static tables that turn stored key codes and modifier masks into X11 values, then a
 * registrar without a display.
 */
#include "shell/X11HotKeyRegistrar.h"

#include <gtest/gtest.h>

using namespace glimmet;

TEST(HotKeyTranslation, StoredKeyCodesBecomeXKeysyms) {
    struct Case {
        unsigned keyCode;
        std::optional<std::uint32_t> keysym;
    };
    // Letters map to lower-case keysyms, and codes without a key give nullopt rather than a
    // made-up value.
    const Case cases[] = {
        {49, 0x20},     // Space
        {0, 'a'},       // A
        {40, 'k'},      // K
        {35, 'p'},      // P
        {29, '0'},      // 0
        {18, '1'},      // 1
        {36, 0xff0d},   // Return
        {122, 0xffbe},  // F1
        {123, 0xff51},  // ←
        {10, std::nullopt}, {500, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(X11HotKeyRegistrar::keysymForKeyCode(c.keyCode), c.keysym) << c.keyCode;
}

TEST(HotKeyTranslation, ModifierMasksBecomeXModifiers) {
    EXPECT_EQ(X11HotKeyRegistrar::x11Modifiers(0x800), 0x8);          // option: Mod1 (Alt)
    // Bits translate one by one and are joined: 0x100 gives 0x4 and 0x200 gives 0x1, together 0x5.
    EXPECT_EQ(X11HotKeyRegistrar::x11Modifiers(0x100 | 0x200), 0x5);  // command (Ctrl), shift
    EXPECT_EQ(X11HotKeyRegistrar::x11Modifiers(0x1000), 0x40);        // control: Mod4 (Super)
}

TEST(HotKeyTranslation, WithoutAnXDisplayEveryInstallationFails) {
    // These tests run on the offscreen platform.
    X11HotKeyRegistrar registrar;
    EXPECT_FALSE(registrar.hasDisplay());
    // Both values translate, as shown above, so only the absent display can make this return
    // false.
    EXPECT_FALSE(registrar.install(49, 0x800));
}
