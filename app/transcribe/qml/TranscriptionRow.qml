import QtQuick
import Lumavert.Ui
import Lumavert.Microphone

// One transcription item in the page's list: its kind, title, when and how long, and its
// progress, excerpt or failure. A click anywhere runs the row's action; in selection mode a
// check circle leads and the chevron goes.
Item {
    id: row

    required property int index
    required property string key
    required property string title
    required property string details
    required property string symbol
    required property string kindWord
    required property string status
    required property string progress
    required property bool waveform
    required property string phase
    required property var bins
    required property int partsDone
    required property int partsTotal
    required property string excerpt
    required property bool rightToLeft
    required property bool selected
    property bool selecting: false
    property bool last: false
    readonly property bool hovering: mouse.containsMouse
    // The amber of the design system.
    readonly property color amber: Tokens.dark ? Qt.rgba(255 / 255, 211 / 255, 64 / 255, 1)
                                               : Qt.rgba(144 / 255, 86 / 255, 0, 1)
    signal activated()

    objectName: "transcriptionRow"
    implicitHeight: content.implicitHeight + 24
    clip: true
    Accessible.role: Accessible.Button
    Accessible.name: kindWord + ", " + title
    Accessible.onPressAction: row.activated()
    activeFocusOnTab: true
    Keys.onSpacePressed: row.activated()
    Keys.onReturnPressed: row.activated()
    FocusMark {}

    // The card around the list: only the first and the last row show its rounded corners.
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: row.index === 0 ? 0 : -14
        anchors.bottomMargin: row.last ? 0 : -14
        radius: 12
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline
    }
    Rectangle {
        objectName: "rowHighlight"
        anchors.fill: parent
        anchors.margins: 0.5
        visible: row.selected || row.hovering
        color: Tokens.selection
        opacity: row.selected ? 1 : 0.6
    }
    Rectangle {
        visible: !row.last
        x: 16
        width: parent.width - 16
        height: 0.5
        anchors.bottom: parent.bottom
        color: Tokens.hairline
    }

    Row {
        id: content
        x: 16
        width: parent.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Icon {
            objectName: "checkCircle"
            visible: row.selecting
            anchors.verticalCenter: parent.verticalCenter
            name: row.selected ? "checkmark.circle.fill" : "circle"
            size: 16
            color: row.selected ? Tokens.primary : Tokens.ink3
        }
        Item {
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.Graphic
            Accessible.name: row.kindWord
            Icon {
                objectName: "kindSymbol"
                anchors.centerIn: parent
                name: row.symbol
                size: 14
                color: Tokens.ink2
            }
        }
        Column {
            width: content.width - 20 - content.spacing - 12
                - (row.selecting ? 16 + content.spacing : chevron.width + content.spacing)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "rowTitle"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
            }
            Text {
                objectName: "rowDetails"
                width: parent.width
                text: row.details
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink3
            }
            Row {
                objectName: "progressLine"
                visible: row.status === "recording" || row.status === "processing"
                spacing: 8
                MiniWaveform {
                    objectName: "rowWaveform"
                    visible: row.waveform
                    anchors.verticalCenter: parent.verticalCenter
                    width: 96
                    height: 12
                    bins: row.bins
                    phase: row.phase
                    done: row.partsDone
                    total: row.partsTotal
                    dark: Tokens.dark
                }
                BusySpinner {
                    objectName: "rowSpinner"
                    visible: !row.waveform
                    running: visible
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    padding: 0
                }
                Text {
                    objectName: "progressText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.progress
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.ink2
                }
            }
            Text {
                objectName: "rowExcerpt"
                visible: row.status === "ready" && row.excerpt !== ""
                width: parent.width
                text: row.excerpt
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: row.rightToLeft ? Text.AlignRight : Text.AlignLeft
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink2
            }
            Row {
                objectName: "tryAgain"
                visible: row.status === "failed"
                spacing: 4
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "exclamationmark.circle.fill"
                    size: 12
                    color: row.amber
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Try again"
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: row.amber
                }
            }
        }
        Item {
            width: 12
            height: 1
        }
        Icon {
            id: chevron
            objectName: "chevron"
            visible: !row.selecting
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.right"
            size: 11
            color: Tokens.ink3
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.activated()
    }
}
