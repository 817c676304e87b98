#include "CurrentUser.h"

#include "User.h"

namespace {

// The record start-up applies its skin from. Whoever holds the pointer
// later, this one belongs to the process and is freed after main() returns.
User defaultUser;

} // namespace

User *CurrentUser::user = &defaultUser;

bool CurrentUser::isLoggedIn()
{
    return user && user->id() != 0;
}
