#include "platform/linux/VirtualKeyboardSynthesizer.h"

#include "core/input/PasteInserter.h"
#include "platform/linux/DataControlPasteboard.h"
#include "tests/app/wayland/WaylandWhole.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>

namespace lumavert {
namespace {

using Key = KeySynthesizer::Key;

struct XkbKeymap
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = nullptr;

    explicit XkbKeymap(const QByteArray& text)
    {
        if (context)
            keymap = xkb_keymap_new_from_string(
                context, text.constData(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    ~XkbKeymap()
    {
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }
    XkbKeymap(const XkbKeymap&) = delete;
    XkbKeymap& operator=(const XkbKeymap&) = delete;

    QString keysymAt(std::uint32_t code) const
    {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, code + 8, 0, 0, &syms);
        if (count != 1)
            return {};
        std::array<char, 64> name {};
        xkb_keysym_get_name(syms[0], name.data(), name.size());
        return QString::fromLatin1(name.data());
    }
};

// The keymap is read by the compositor as a user's keyboard's: each key a shortcut sends must
// be the keysym the shortcut means, and the modifier bits sent beside the keys must be those the
// keymap's own modifier keys set.
TEST(VirtualKeyboardKeymap, EveryKeySentIsItsKeysymAndTheModifierBitsAreTheKeymaps)
{
    const XkbKeymap xkb(VirtualKeyboardSynthesizer::keymap());
    ASSERT_NE(xkb.keymap, nullptr) << VirtualKeyboardSynthesizer::keymap().toStdString();

    struct Case
    {
        const char* name;
        Key key;
        KeySynthesizer::Modifiers modifiers;
        QStringList keysyms;
    };
    const Case cases[] = {
        { "paste", Key::ofLetter(u'v'), KeySynthesizer::control, { "Control_L", "v" } },
        { "an upper-case letter", Key::ofLetter(u'Z'),
            KeySynthesizer::control | KeySynthesizer::shift, { "Control_L", "Shift_L", "z" } },
        { "first letter", Key::ofLetter(u'a'), KeySynthesizer::noModifier, { "a" } },
        { "Backspace", Key::backspace(), KeySynthesizer::noModifier, { "BackSpace" } },
        { "Shift+Insert", Key::insert(), KeySynthesizer::shift, { "Shift_L", "Insert" } },
        { "Return", Key::returnKey(), KeySynthesizer::noModifier, { "Return" } },
        { "every modifier", Key::ofLetter(u'q'),
            KeySynthesizer::control | KeySynthesizer::shift | KeySynthesizer::alt
                | KeySynthesizer::super,
            { "Control_L", "Shift_L", "Alt_L", "Super_L", "q" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto codes = VirtualKeyboardSynthesizer::keyCodesOf(c.key, c.modifiers);
        ASSERT_TRUE(codes);
        QStringList keysyms;
        for (std::uint32_t code : *codes)
            keysyms << xkb.keysymAt(code);
        EXPECT_EQ(keysyms, c.keysyms);
    }
    for (const QChar notInTheKeymap : { u'1', u'é', u' ' })
        EXPECT_FALSE(VirtualKeyboardSynthesizer::keyCodesOf(Key::ofLetter(notInTheKeymap), 0));

    // Every letter is a key of its own.
    std::set<std::uint32_t> letters;
    for (char16_t letter = u'a'; letter <= u'z'; ++letter)
        letters.insert(VirtualKeyboardSynthesizer::keyCodesOf(Key::ofLetter(letter), 0)->back());
    EXPECT_EQ(letters.size(), 26u);

    for (const KeySynthesizer::Modifier modifier : { KeySynthesizer::control, KeySynthesizer::shift,
             KeySynthesizer::alt, KeySynthesizer::super }) {
        SCOPED_TRACE(modifier);
        const std::uint32_t code
            = VirtualKeyboardSynthesizer::keyCodesOf(Key::ofLetter(u'a'), modifier)->front();
        xkb_state* state = xkb_state_new(xkb.keymap);
        xkb_state_update_key(state, code + 8, XKB_KEY_DOWN);
        EXPECT_EQ(VirtualKeyboardSynthesizer::modifierMask({ { code, 1 } }),
            xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED));
        xkb_state_unref(state);
    }
    EXPECT_EQ(VirtualKeyboardSynthesizer::modifierMask({}), 0u);
}

TEST(VirtualKeyboardSynthesizerConnect, NoCompositorGivesNoKeys)
{
    EXPECT_EQ(VirtualKeyboardSynthesizer::connect("lumavert-no-such-compositor"), nullptr);
}

struct Target
{
    const char* name;
    test::DesktopField::Kind kind;
    // Return makes a new line there, so the test can see it arrive.
    bool takesReturn;
};

void PrintTo(const Target& target, std::ostream* out)
{
    *out << target.name;
}

// Keys into native Wayland windows of a headless sway (scripts/sway-session), whose clipboard
// the test sets through data control, as the paste inserter does in a user's session.
class VirtualKeyboardSynthesizerTest : public ::testing::TestWithParam<Target>
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("LUMAVERT_SWAY_SESSION"))
            GTEST_SKIP() << "needs a headless sway session (scripts/sway-session)";
        keys = VirtualKeyboardSynthesizer::connect();
        ASSERT_NE(keys, nullptr) << "sway offers no virtual keyboard";
        board = DataControlPasteboard::connect();
        ASSERT_NE(board, nullptr) << "sway offers no data control";
        field = std::make_unique<test::DesktopField>(
            GetParam().kind, test::DesktopField::Display::wayland);
        ASSERT_TRUE(field->isReady());
        ASSERT_TRUE(test::becomesFront(field->pid())) << "the field never became the active window";
    }

    void TearDown() override
    {
        if (keys)
            keys->releaseHeld();
        PasteInserter::resetState();
        field.reset();
    }

    bool tap(const Key& key, KeySynthesizer::Modifiers modifiers = KeySynthesizer::noModifier)
    {
        return keys->keyDown(key, modifiers) && keys->keyUp(key, modifiers);
    }

    bool fieldReads(const QString& text)
    {
        return test::spinUntil([&] { return field->text() == text; }, 15000);
    }

    std::shared_ptr<VirtualKeyboardSynthesizer> keys;
    std::shared_ptr<DataControlPasteboard> board;
    std::unique_ptr<test::DesktopField> field;
};

TEST_P(VirtualKeyboardSynthesizerTest, BackspaceReturnAndAPasteReachTheFocusedWaylandWindow)
{
    ASSERT_TRUE(field->setText(QStringLiteral("Typed here.")));
    ASSERT_TRUE(tap(Key::backspace()));
    EXPECT_TRUE(fieldReads(QStringLiteral("Typed here"))) << field->text().toStdString();

    // The user's own clipboard first, given back once the paste was read.
    board->writeItems({ { { Pasteboard::plainTextType, "the user's own" } } });
    PasteInserter::resetState();
    PasteInserter inserter(board, keys);
    EXPECT_TRUE(QCoro::waitFor(inserter.paste(QStringLiteral(" — pasted"))));
    EXPECT_TRUE(QCoro::waitFor(PasteInserter::waitForPasteRead(std::chrono::seconds(10))));
    EXPECT_TRUE(fieldReads(QStringLiteral("Typed here — pasted"))) << field->text().toStdString();
    EXPECT_TRUE(test::spinUntil(
        [&] {
            const auto items = board->items();
            return items.size() == 1
                && std::find(items.front().begin(), items.front().end(),
                       std::pair { Pasteboard::plainTextType, QByteArray("the user's own") })
                != items.front().end();
        },
        15000));

    if (GetParam().takesReturn) {
        ASSERT_TRUE(tap(Key::returnKey()));
        EXPECT_TRUE(fieldReads(QStringLiteral("Typed here — pasted\n")))
            << field->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Toolkits, VirtualKeyboardSynthesizerTest,
    ::testing::Values(Target { "gtk3", test::DesktopField::Kind::gtk, false },
        Target { "gtk4", test::DesktopField::Kind::gtk4TextView, true },
        Target { "qt6", test::DesktopField::Kind::qtWidgets, false }),
    [](const ::testing::TestParamInfo<Target>& test) { return test.param.name; });

} // namespace
} // namespace lumavert
