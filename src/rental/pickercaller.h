#pragma once

#include <QString>

class QWidget;

// The screen a picker was opened from (rent-out, reservation, lease modification). The pickers deliver
// their choice through it, and the screen puts it into its own boxes and lists as it does for a typed entry.
class PickerCaller {
  public:
    virtual ~PickerCaller() = default;

    // The picker's caller tag: "frmleasecar", "frmblease" or "frmedit_lc"; the driver list's "lease",
    // "blease" or "edit_lc".
    virtual QString pickerTag() const = 0;
    virtual QString driverListTag() const = 0;
    // The screen's "会员客户" option is selected: the customer picker lists members.
    virtual bool memberSelected() const = 0;

    // The customer picker or the quick customer entry chose a party (member: from 会员档案).
    virtual void partyChosen(const QString& number, bool member) = 0;
    // The vehicle picker chose the vehicle with exactly this plate (its status questions were answered).
    virtual void vehicleChosen(const QString& plate) = 0;
    // The driver list was confirmed: the names of the checked drivers, each followed by "/".
    virtual void driversChosen(const QString& names) = 0;
    // The driver list closed, by any of its ways.
    virtual void driverListClosed() = 0;
};
