// Translation of user texts and the handling of failed consistency checks.
#pragma once

#include <QByteArray>
#include <QString>

// The toolkit's translation of text. The context is the calling source file in the
// form the catalogues use ("..\..\src\folder\file.cpp"); before a Qt application
// object exists the text comes back as it is.
QString Translate(const char* context, const char* text, const char* disambiguation = nullptr);

// Called when a condition that must hold is false: records it for usage analytics and
// tells the user the file and line. Always returns true; the caller carries on.
bool ReportAssertion(const QString& condition, const QString& file, int line);

// Turns a compiler file path (absolute, relative to the build folder, either kind of
// separator) into the catalogue form: two parent steps, "src", the folders below the
// program's source folder and the file name, all joined by backslashes. A file outside
// that folder keeps only its name. The source folder is the one the build names; the
// second form takes it as given.
QByteArray MakeSourceContext(const char* compilerPath);
QByteArray MakeSourceContext(const char* compilerPath, const char* sourceRoot);

// The catalogue context of the file in which the macro is written; computed once per
// call site.
#define KELVO_SOURCE_FILE                                                     \
  ([]() -> const char* {                                                      \
    static const QByteArray kelvoSourceContext = MakeSourceContext(__FILE__); \
    return kelvoSourceContext.constData();                                    \
  }())

// A user-visible text of this source file, translated.
#define TR(text) Translate(KELVO_SOURCE_FILE, text, nullptr)
#define TR_D(text, disambiguation) Translate(KELVO_SOURCE_FILE, text, disambiguation)

// A consistency check: true when the condition holds; otherwise the failure is reported
// and the result is false, so that callers can skip what needed the condition:
//   if (!KELVO_ASSERT(index < count)) return;
#define KELVO_ASSERT(condition) \
  ((condition) || !ReportAssertion(QStringLiteral(#condition), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__))
