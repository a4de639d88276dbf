import QtQuick
import Trelvo

// What decides a member's entry, as a filled chip in the window's language:
// a subscription's standing ("active", "expired", "frozen" with the date it
// was frozen, or its stored status), "noplan" for a member without one, or a
// member's own status. Shared by the check-in card and the subscription cards.
StatusChip {
    id: chip
    property string standing
    // Since when a frozen subscription is frozen, as shown; may be empty.
    property string since

    // A status by its label; unknown ones as stored.
    function label(status) {
        switch (String(status).toLowerCase()) {
        case "active": return qsTr("Active")
        case "inactive": return qsTr("Inactive")
        case "expired": return qsTr("Expired")
        case "frozen": return qsTr("Frozen")
        case "canceled": case "cancelled": return qsTr("Cancelled")
        case "pending": return qsTr("Pending")
        case "noplan": return qsTr("No Plan")
        default: return String(status)
        }
    }
    // The colour compares the stored text exactly.
    function colour(status) {
        switch (status) {
        case "active": return "#4CAF50"
        case "expired": return "#F44336"
        case "frozen": return "#2196F3"
        case "canceled": case "noplan": return "#9E9E9E"
        default: return "#FF9800"
        }
    }

    text: standing === "frozen" && since.length > 0 ? qsTr("Frozen since %1").arg(since) : label(standing)
    chipColor: colour(standing)
    filled: true
    font.capitalization: Font.AllUppercase
}
