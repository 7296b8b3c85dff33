#pragma once

#include <memory>

#include "AppContext.h"

class TDM;
class TfMain;
class TfSprav;
class TfOrg;
class TfBook;
class TfSpravCard;
class TfDohod;
class TfAktiv;
class TfTorg;
class TfVznos;
class TfAbout;
class TfUpdate;
class TfOptions;

// One run of the program: every window and the data module, created once in their fixed order and
// kept until the end, then wired: each window gets the few others it uses, and what a window
// announces (a card saved, the book choice closed) is connected here to what shows it. Tests build
// a Program in a temporary folder exactly as main() does.
class Program {
public:
    explicit Program(AppContext ctx);
    ~Program();

    AppContext ctx;

    std::unique_ptr<TfMain> fMain;
    std::unique_ptr<TfSprav> fSprav;
    std::unique_ptr<TDM> DM;
    std::unique_ptr<TfOrg> fOrg;
    std::unique_ptr<TfBook> fBook;
    std::unique_ptr<TfSpravCard> fSpravCard;
    std::unique_ptr<TfDohod> fDohod;
    std::unique_ptr<TfAktiv> fAktiv;
    std::unique_ptr<TfTorg> fTorg;
    std::unique_ptr<TfVznos> fVznos;
    std::unique_ptr<TfAbout> fAbout;
    std::unique_ptr<TfUpdate> fUpdate;
    std::unique_ptr<TfOptions> fOptions;

private:
    void wire();
};
