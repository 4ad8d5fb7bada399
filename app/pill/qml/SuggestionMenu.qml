import QtQuick
import Qt.labs.platform as Platform

// The call offer's "…" menu, in a file of its own so that the offer loads it only when opened.
Platform.Menu {
    property QtObject viewModel

    objectName: "offerMenu"
    Platform.MenuItem {
        objectName: "offer-muteSuggestedApp"
        text: viewModel.actionTitle("muteSuggestedApp")
        onTriggered: viewModel.pressOffer("muteSuggestedApp")
    }
}
