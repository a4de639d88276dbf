#pragma once

#include <QString>

namespace trelvo::members {

// "Please enter a valid email": a member's e-mail that is given but has not
// the shape of one.
QString invalidEmailError();

// A member's e-mail may be left out (""). One given, trimmed, has the shape
// local@domain.tld: no spaces, one "@", and a domain of dot-separated parts
// none of which is empty. Nothing more is asked: a desk cannot check that
// the mailbox exists.
bool emailAcceptable(const QString &email);

} // namespace trelvo::members
