#pragma once

// The reference list a window shows: the books, the clients, the operations or the bases.
enum class TSpravType { stBook = 0, stClient = 1, stOper = 2, stOsnov = 3 };
