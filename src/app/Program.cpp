#include "Program.h"

#include "DataM.h"
#include "TfAbout.h"
#include "TfAktiv.h"
#include "TfBook.h"
#include "TfDohod.h"
#include "TfMain.h"
#include "TfOptions.h"
#include "TfOrg.h"
#include "TfSprav.h"
#include "TfSpravCard.h"
#include "TfTorg.h"
#include "TfUpdate.h"
#include "TfVznos.h"

Program::Program(AppContext context) : ctx(std::move(context)) {
    fMain = std::make_unique<TfMain>(ctx, w);
    w.main = fMain.get();
    fSprav = std::make_unique<TfSprav>(ctx, w, fMain.get());
    w.sprav = fSprav.get();
    DM = std::make_unique<TDM>(*ctx.dialogs);
    DM->dataReplaced = [this] { fMain->dataReplaced(); };
    w.dm = DM.get();
    fOrg = std::make_unique<TfOrg>(ctx, w, fSprav.get());
    w.org = fOrg.get();
    fBook = std::make_unique<TfBook>(ctx, w, fSprav.get());
    w.book = fBook.get();
    fSpravCard = std::make_unique<TfSpravCard>(ctx, w, fSprav.get());
    w.spravCard = fSpravCard.get();
    fDohod = std::make_unique<TfDohod>(ctx, w, fMain.get());
    w.dohod = fDohod.get();
    w.dohodPick = fDohod.get();
    fAktiv = std::make_unique<TfAktiv>(ctx, w, fMain.get());
    w.aktiv = fAktiv.get();
    fTorg = std::make_unique<TfTorg>(ctx, w, fMain.get());
    w.torg = fTorg.get();
    fVznos = std::make_unique<TfVznos>(ctx, w, fMain.get());
    w.vznos = fVznos.get();
    fAbout = std::make_unique<TfAbout>(ctx, w, fMain.get());
    w.about = fAbout.get();
    fUpdate = std::make_unique<TfUpdate>(ctx, w, fMain.get());
    w.update = fUpdate.get();
    fOptions = std::make_unique<TfOptions>(ctx, w, fMain.get());
    w.options = fOptions.get();
}

Program::~Program() {
    // Windows owned by other windows must go before their owners.
    fOptions.reset();
    fUpdate.reset();
    fAbout.reset();
    fVznos.reset();
    fTorg.reset();
    fAktiv.reset();
    fDohod.reset();
    fSpravCard.reset();
    fBook.reset();
    fOrg.reset();
    fSprav.reset();
    fMain.reset();
    DM.reset();
}
