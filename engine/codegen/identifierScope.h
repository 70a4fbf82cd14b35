#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The identifiers of one C scope (a unit's file scope, or one function's parameters and
// variables), made from names typed by the user by one fixed rule:
//  - the name is transliterated (toIdentifier); what then is still not a letter, digit or "_"
//    becomes "_", a leading digit gets a "_" before it, and an empty name becomes "_";
//  - a name whose transliteration is already a valid identifier that no other name of the scope
//    shares and that is not reserved keeps it exactly;
//  - the others, in the order given (tree order), take their form when it is free, else the
//    first free of form_2, form_3, ...
// Reserved are the C keywords, the names the unit's includes and main() use, and the
// generator's own __branch_switcher.
class IdentifierScope
{
public:
    IdentifierScope();

    // Marks an identifier as taken (a name of an outer scope, a parameter the generator adds).
    void reserve(const QString& identifier);
    bool isTaken(const QString& identifier) const;

    // Identifiers for the names, in order; each is taken afterwards.
    QStringList assign(const QStringList& names);
    QString assignOne(const QString& name) { return assign({ name }).value(0); }

    // The valid form of one name, before any clash is settled.
    static QString validForm(const QString& name);
    static bool isValidIdentifier(const QString& text);
    // The reserved identifiers every scope starts with.
    static const QSet<QString>& reservedNames();
    // The words of the language itself (keywords, and stdbool's bool, true and false): code that
    // uses one means the word, never a variable of that name.
    static bool isKeyword(const QString& word);

private:
    QSet<QString> taken;
};
