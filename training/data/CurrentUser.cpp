#include "CurrentUser.h"

#include "User.h"

User *CurrentUser::user = new User;

bool CurrentUser::isLoggedIn()
{
    return user && user->id() != 0;
}
