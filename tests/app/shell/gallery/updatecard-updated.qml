import QtQuick
import Lumavert.Ui
import Lumavert.Shell

// The card floats over whatever the desktop shows; a canvas stands in for it.
Rectangle {
    width: 480
    height: 140
    color: Tokens.canvas

    UpdateCardView {
        anchors.fill: parent
        model: cardModel
    }
}
