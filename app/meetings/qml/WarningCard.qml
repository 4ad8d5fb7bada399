import QtQuick
import Lumavert.Ui

// A recording-health warning, with the place to fix it when there is one, and a dismiss button.
CapsuleCard {
    id: warningCard

    required property QtObject card
    readonly property string warning: card.warning
    readonly property string message: textOf(warning)
    function textOf(raw) {
        switch (raw) {
        case "micDead": return "Lumavert hears nothing from your microphone — is it muted?"
        case "noCallAudio": return "Lumavert can't hear the other side of the call"
        case "callAudioLost": return "The call audio stopped — did your headphones change?"
        case "diskFull": return "There isn't enough free space on this computer to keep recording this meeting."
        default: return ""
        }
    }
    // Only the microphone has a settings page to send the user to.
    readonly property bool offersSettings: warning === "micDead"

    objectName: "warningCard"
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message
    // Each warning that comes up is said once, also one that takes another's place.
    property string said
    function sayNew() {
        const text = textOf(warning)
        if (text !== "" && text !== said) {
            said = text
            card.announce(text)
        }
    }
    Component.onCompleted: sayNew()
    onWarningChanged: sayNew()

    Icon {
        anchors.verticalCenter: parent.verticalCenter
        name: "exclamationmark.triangle.fill"
        size: 12
        color: Tokens.dark ? "#ffd340" : "#905600"
    }
    Text {
        id: text
        objectName: "warningText"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, warningCard.maximumWidth - 36 - 12 - spacer.minimum
                        - (settings.visible ? settings.width + 10 : 0) - dismiss.width - 30)
        // The panel is never wider than 560: a sentence that needs more takes a second line.
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        text: warningCard.message
        textFormat: Text.PlainText
        font.family: Typography.body.family
        font.pixelSize: 13
        color: Tokens.floatingInk(1)
        maximumLineCount: 2
        // A sentence cut short is shown whole on hover.
        HoverHandler {
            onHoveredChanged: {
                if (hovered && text.truncated)
                    warningCard.card.showToolTip(warningCard.message, text.mapToGlobal(0, text.height + 4))
                else
                    warningCard.card.hideToolTip()
            }
        }
    }
    naturalWidth: spacer.taken + spacer.minimum
    CardSpacer {
        id: spacer
        taken: 12 + text.width + (settings.visible ? settings.width + 10 : 0) + dismiss.width + 30
    }
    CardButton {
        id: settings
        objectName: "soundSettings"
        visible: warningCard.offersSettings
        anchors.verticalCenter: parent.verticalCenter
        label: "Sound settings"
        weight: Font.DemiBold
        padding: 0
        onClicked: warningCard.card.openSoundSettings()
    }
    Item {
        id: dismiss
        objectName: "dismissWarning"
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        Accessible.role: Accessible.Button
        Accessible.name: "Dismiss"
        Accessible.onPressAction: warningCard.card.dismiss()
        activeFocusOnTab: true
        Keys.onSpacePressed: warningCard.card.dismiss()
        Keys.onReturnPressed: warningCard.card.dismiss()
        FocusMark {}
        Icon {
            anchors.centerIn: parent
            name: "xmark"
            size: 10
            color: Tokens.floatingInk(0.6)
        }
        TapHandler { onTapped: warningCard.card.dismiss() }
    }
}
