#pragma once

class User;

// The process-wide current user. Before the login it is a default record
// (id 0, skin 0) so that start-up can apply a skin; after an unknown account
// it is null. Services treat null and id 0 alike as "nobody logged in".
class CurrentUser
{
public:
    static User *user;

    // True when someone is logged in: not null and a stored record.
    static bool isLoggedIn();
};
