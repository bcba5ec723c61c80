// Texts that carry one section per user-interface language, the choice of that
// language, and the language variants of shipped files.
//
// A multi-language text holds sections "<language xx>...</language xx>" (the code in
// the closing tag is optional); text outside sections means nothing to these
// functions, and a text without sections is language-neutral.
#pragma once

#include <QString>
#include <map>

using cLanguageSections = std::map<QString, QString>;

// The two-letter code of the user interface ("de", "en"): the start of the default
// locale's name, "en" when that is empty. Computed once per run.
QString GetUiLanguage();
// Derives the code from a locale name as GetUiLanguage does.
QString UiLanguageFromLocaleName(const QString& localeName);

// name_xx.ext for the UI language, else name_en.ext, else the path itself (tested only
// when checkPlain is set; a null text when it does not exist either).
QString FindLocalizedFile(const QString& path, bool checkPlain);

cLanguageSections SplitLanguageSections(const QString& text);
// The section of the UI language, else "en", else the first; the whole text when it
// has no sections.
QString SelectLanguageText(const QString& text);
// The same choice for a given language.
QString SelectLanguageText(const QString& text, const QString& language);
QString JoinLanguageSections(const cLanguageSections& sections);
// Puts section under language (the UI language when empty) into text. Language tags
// inside the section are neutralised; an empty section removes the language.
void MergeLanguageText(QString& text, const QString& section, const QString& language = QString());
