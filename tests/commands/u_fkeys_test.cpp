// Key descriptions of key assignments turned into key codes with modifier bits, and
// what is said about the ones that name no assignable key.
#include "commands/u_fkeys.h"
#include "message_answers.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace FunctionKeyTest {

TEST(FunctionKeys, NamesBecomeKeyCodesWithModifiers)
{
  const struct {
    const char* text;
    bool report;
    bool allowPlain;
    int code;
    const char* message;  // null: none
  } cases[] = {
    {"F1", true, false, 0x01000030, nullptr},
    {"f12", true, false, 0x0100003B, nullptr},
    {"Ctrl+Shift+F5", true, false, 0x07000034, nullptr},
    {"shift+ctrl+f5", true, false, 0x07000034, nullptr},
    {"CF5", true, false, 0x05000034, nullptr},
    {"SA+F12", true, false, 0x0B00003B, nullptr},
    {"C+X", true, false, 0x04000058, nullptr},
    {"Alt+x", true, false, 0x08000058, nullptr},
    // A modifier named twice is still that one modifier, not the next bit up.
    {"ctrl+ctrl+x", true, false, 0x04000058, nullptr},
    {"CC+X", true, false, 0x04000058, nullptr},
    {"X", true, false, 0,
     "Assignment for standard keys ('0-9' or 'A-Z') is only possible together with Ctrl or Alt!"},
    {"X", false, false, 0, nullptr},
    {"X", true, true, 0x58, nullptr},
    {"s+7", true, true, 0, "Assignment for numeric keys together with Shift is not supported!"},
    {"Ctrl+Shift+1", true, false, 0, "Assignment for numeric keys together with Shift is not supported!"},
    {"Ctrl+Shift+1", false, false, 0x06000031, nullptr},
    {"Backspace", true, false, 0x01000003, nullptr},
    {"Ctrl+backspace", true, false, 0x05000003, nullptr},
    {"QF1", true, false, 0, "Unknown modifier 'Q' in 'QF1'"},
    {"QF1", false, false, 0, nullptr},
    {"Ctrl + F1", true, false, 0, "Unknown key: 'Ctrl + F1'"},
    {"F13", true, false, 0, "Unknown key: 'F13'"},
    {"Ctrl+", true, false, 0, "Unknown key: 'Ctrl+'"},
    {"C+#", true, false, 0, "Unknown key: 'C+#'"},
    {"", true, true, 0, "Unknown key: ''"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " report " << c.report << " plain " << c.allowPlain);
    cMessageAnswers answers;
    EXPECT_EQ(ParseFunctionKey(QLatin1String(c.text), c.report, c.allowPlain), c.code);
    EXPECT_EQ(answers.Texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
  }
}

TEST(FunctionKeys, KeyCodesAreWrittenLongOrShortAndTheShortFormParsesBack)
{
  const struct {
    int key;
    const char* longText;
    const char* shortText;
  } cases[] = {
    {Qt::SHIFT | Qt::CTRL | Qt::Key_F7, "Shift+Ctrl+F7", "SC+F7"},
    {Qt::Key_F3, "F3", "F3"},
    {Qt::ALT | Qt::Key_F2, "Alt+F2", "A+F2"},
    {Qt::CTRL | Qt::Key_L, "Ctrl+L", "C+L"},
    {Qt::ALT | Qt::CTRL | Qt::SHIFT | Qt::Key_F12, "Shift+Ctrl+Alt+F12", "SCA+F12"},
    {Qt::CTRL | Qt::Key_Backspace, "Ctrl+BS", "C+BS"},
    {Qt::ALT | Qt::Key_5, "Alt+5", "A+5"},
    // Meta is kept in the code but never written.
    {Qt::META | Qt::Key_F5, "F5", "F5"},
    {Qt::CTRL | Qt::Key_Escape, "Ctrl+?", "C+?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.longText);
    EXPECT_EQ(FormatKeyModifiers(c.key, false), QLatin1String(c.longText));
    EXPECT_EQ(FormatKeyModifiers(c.key, true), QLatin1String(c.shortText));
    // The stored short form reads back as the key it was written from.
    if (!(c.key & Qt::META) && QLatin1String(c.shortText).back() != QLatin1Char('?'))
      EXPECT_EQ(ParseFunctionKey(QLatin1String(c.shortText), false, false), c.key);
  }
}

TEST(FunctionKeys, KeyNamesListTheNamedKeysThenDigitsThenLetters)
{
  const QStringList names = GetKeyNames();
  ASSERT_EQ(names.size(), 49);
  EXPECT_EQ(names.mid(0, 13), QString("F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 BS").split(' '));
  EXPECT_EQ(names.mid(13, 10).join(QString()), QStringLiteral("0123456789"));
  EXPECT_EQ(names.mid(23).join(QString()), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  // Every name is a key the dialog can parse.
  for (const QString& name : names)
    EXPECT_NE(ParseFunctionKey(name, false, true), 0) << name.toStdString();
}

} // namespace FunctionKeyTest
