-- Schema of the initial database ":/db/data": questions, articles, training
-- items, training history and users. Every column but "id" and the article
-- use count holds text of the plain codec.
CREATE TABLE table4 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    f1 TEXT,
    f2 TEXT,
    f3 TEXT,
    f4 TEXT,
    f5 TEXT,
    f6 TEXT,
    f7 TEXT,
    f8 TEXT
);
CREATE TABLE table5 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    f1 TEXT,
    f2 TEXT,
    f3 TEXT,
    f4 TEXT,
    f5 INTEGER,
    f6 TEXT,
    f7 TEXT
);
CREATE TABLE table6 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    f1 TEXT,
    f2 TEXT,
    f3 TEXT,
    f4 TEXT,
    f5 TEXT,
    f6 TEXT
);
CREATE TABLE table7 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    f1 TEXT,
    f2 TEXT,
    f3 TEXT,
    f4 TEXT,
    f5 TEXT
);
CREATE TABLE table8 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    f1 TEXT,
    f2 TEXT,
    f3 TEXT,
    f4 TEXT,
    f5 TEXT,
    f6 TEXT,
    f7 TEXT,
    f8 TEXT,
    f9 TEXT,
    f10 TEXT,
    f11 TEXT,
    f12 TEXT,
    f13 TEXT,
    f14 TEXT,
    f15 TEXT,
    f16 TEXT,
    f17 TEXT,
    f18 TEXT,
    f19 TEXT,
    f23 TEXT,
    f24 TEXT
);
