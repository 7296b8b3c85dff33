/*
 * Builds the windows parents first, because each constructor takes a raw pointer to the window
 * above it, then lets wire() pass the finished objects to one another. The unique_ptr members are
 * the owners; what wire() hands out are plain pointers, some held in callbacks, that stay good
 * only while the Program lives. Signals carry the results back: a saved card reaches fMain, a
 * saved book or reference entry reaches fSprav. The destructor takes everything down in a set
 * order for the same reason.
 */
#include "Program.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "DataM.h"
#include "KeyOrigin.h"
#include "RegisterLayout.h"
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

// The windows get the member ctx, not the parameter, which has been moved from and is gone once
// the constructor returns.
Program::Program(AppContext context) : ctx(std::move(context)) {
    KeyOrigin::watch();
    fMain = std::make_unique<TfMain>(ctx);
    fSprav = std::make_unique<TfSprav>(ctx, fMain.get());
    // ctx.dialogs is dereferenced here, so the context must carry a dialogs object before a
    // Program is built.
    DM = std::make_unique<TDM>(*ctx.dialogs);
    fOrg = std::make_unique<TfOrg>(ctx, fSprav.get());
    fBook = std::make_unique<TfBook>(ctx, fSprav.get());
    fSpravCard = std::make_unique<TfSpravCard>(ctx, fSprav.get());
    fDohod = std::make_unique<TfDohod>(ctx, fMain.get());
    fAktiv = std::make_unique<TfAktiv>(ctx, fMain.get());
    fTorg = std::make_unique<TfTorg>(ctx, fMain.get());
    fVznos = std::make_unique<TfVznos>(ctx, fMain.get());
    fAbout = std::make_unique<TfAbout>(ctx, fMain.get());
    fUpdate = std::make_unique<TfUpdate>(ctx, fMain.get());
    fOptions = std::make_unique<TfOptions>(ctx, fMain.get());
    wire();
}

void Program::wire() {
    // The lambdas below capture these pointers by value; a reference to a local would dangle once
    // wire() returns.
    TDM* dm = DM.get();
    TfMain* main = fMain.get();
    TfSprav* sprav = fSprav.get();
    DM->dataReplaced = [main] { main->dataReplaced(); };

    // Each record card belongs to one register: it opens from that register's toolbar, and the
    // register shows the record it saved as its current row.
    const std::pair<RecordCard*, QString> cards[] = {
        {fDohod.get(), dohodRegister().name},
        {fAktiv.get(), aktivRegister().name},
        {fTorg.get(), torgRegister().name},
        {fVznos.get(), vznosRegister().name},
    };
    TfMain::Links mainLinks{dm,           sprav,          fBook.get(),   fOrg.get(),
                            fAbout.get(), fOptions.get(), fUpdate.get(), {}};
    // Fills the still empty last member of mainLinks, so main->link() has to come after this loop
    // to receive all four cards.
    for (const auto& [card, name] : cards) {
        mainLinks.cards.insert(name, card);
        card->link(dm, [main] { main->chooseBook(); });
        QObject::connect(card, &RecordCard::saved, main,
                         [main, name](int id) { main->showRecord(name, id); });
    }
    main->link(mainLinks);
    fDohod->setLists(sprav);

    sprav->link({dm, main, fDohod.get(), fBook.get(), fSpravCard.get()});
    QObject::connect(sprav, &TfSprav::activeBookChanged, main, &TfMain::setActiveBookLabel);
    // The income register shows the active book's records: on the screen, it follows the choice.
    QObject::connect(sprav, &TfSprav::bookChoiceClosed, main, [main] {
        // Does nothing while another register is on the screen.
        if (main->registerShown(dohodRegister().name)) main->showRegister(dohodRegister().name);
    });

    // A saved book or reference entry is the list's current row after its reload.
    auto showInList = [sprav](int id) {
        sprav->keepEntry(id);
        sprav->FormShow();
    };
    fBook->setDataModule(dm);
    QObject::connect(fBook.get(), &TfBook::saved, sprav, showInList);
    QObject::connect(fBook.get(), &TfBook::closed, main, &TfMain::setActiveBookLabel);
    // The type is asked for at each call, because the list can change it after the wiring.
    fSpravCard->link(dm, [sprav] { return sprav->spravType(); });
    QObject::connect(fSpravCard.get(), &TfSpravCard::saved, sprav, showInList);

    fOrg->setDataModule(dm);
    QObject::connect(fOrg.get(), &TfOrg::saved, main, &TfMain::updateCaption);

    fAbout->setUpdateWindow(fUpdate.get());
    const QWidget* openable[] = {fOrg.get(),   fBook.get(),  fSpravCard.get(),
                                 fDohod.get(), fAktiv.get(), fTorg.get()};
    fUpdate->link(dm, [openable] {
        return std::any_of(std::begin(openable), std::end(openable),
                           [](const QWidget* c) { return c->isVisible(); });
    });
    QObject::connect(fUpdate.get(), &TfUpdate::endingProgram, main, &QWidget::close);
}

// Left to the members' own destruction, DM would go before fSprav and fMain, being declared after
// them. Resetting it last keeps it alive for the windows that hold its raw pointer.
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
