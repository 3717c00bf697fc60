/*
 * Helpers that drive a booking screen through its widgets and its Enter handlers, as the counter
 * does. fill enters the party, sets a two-day 日租 period, checks the multi-vehicle option when
 * there is more than one plate, adds the plates in order, and names the handler.
 */
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "platform/ui/datebox.h"
#include "platform/ui/timebox.h"
#include "rental/bookingscreen.h"
#include "rentaltest.h"

// Driving the rent-out and reservation screens as the counter does.
class BookingTest : public RentalTest {
  protected:
    static void setPeriod(BookingScreen& s, const QString& kind, const QDateTime& start,
                          const QDateTime& end) {
        // An editable box takes the text directly. Otherwise the kind is chosen by index; findText
        // gives -1 for a kind not in the list, which leaves nothing selected.
        if (s.rateKindBox->isEditable())
            s.rateKindBox->setEditText(kind);
        else
            s.rateKindBox->setCurrentIndex(s.rateKindBox->findText(kind));
        s.startDateBox->setValue(start.date());
        s.startTimeBox->setValue(start.time());
        s.endDateBox->setValue(end.date());
        s.endTimeBox->setValue(end.time());
    }
    static void addPlate(BookingScreen& s, const QString& plate) {
        s.plateEdit->setText(plate);
        // Sets the text and then calls the handler that Enter in the plate box would run.
        s.PlateEditReturn();
    }
    static void enterParty(BookingScreen& s, const QString& number) {
        s.numberEdit->setText(number);
        s.NumberEditReturn();
    }
    static QStringList listed(const QTreeWidget* list) {
        QStringList out;
        // Collects column 0 of each top-level row in list order. An empty list gives an empty
        // result.
        for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
        return out;
    }
    // Party, 日租 from start for two days, the plates (several: "多车租赁"), handler 李四.
    static void fill(BookingScreen& s, const QString& party, const QStringList& plates,
                     const QDateTime& start = QDateTime(QDate(2024, 3, 15), QTime(9, 0))) {
        enterParty(s, party);
        setPeriod(s, QStringLiteral("日租"), start, start.addDays(2));
        // The option is checked before any plate is added.
        if (plates.size() > 1) s.multiRadio->setChecked(true);
        for (const QString& plate : plates) addPlate(s, plate);
        s.handlerEdit->setText(QStringLiteral("李四"));
    }
};
