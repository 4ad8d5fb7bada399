import QtQuick
import Lumavert.Ui

// The Advanced card: a disclosure row over the endpoint and model overrides.
Rectangle {
    id: group

    property QtObject overrides

    implicitWidth: 560
    implicitHeight: content.implicitHeight
    radius: 12
    color: Tokens.surface
    border.color: Tokens.hairline
    border.width: 0.5

    Column {
        id: content
        width: parent.width

        MouseArea {
            objectName: "disclosure"
            width: parent.width
            height: header.implicitHeight + 24
            cursorShape: Qt.PointingHandCursor
            Accessible.onPressAction: group.overrides.expanded = !group.overrides.expanded
            activeFocusOnTab: true
            Keys.onSpacePressed: group.overrides.expanded = !group.overrides.expanded
            Keys.onReturnPressed: group.overrides.expanded = !group.overrides.expanded
            Keys.onEnterPressed: group.overrides.expanded = !group.overrides.expanded
            FocusMark {}
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Endpoint and model overrides")
            Accessible.description: group.overrides.expanded ? qsTr("Expanded") : qsTr("Collapsed")
            onClicked: group.overrides.expanded = !group.overrides.expanded

            Column {
                id: header
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 56
                spacing: 2

                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.ink
                    text: qsTr("Endpoint & model overrides")
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.ink2
                    text: qsTr("For when a preview model is renamed or Gemini's newer endpoint misbehaves.")
                }
            }
            Icon {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.right"
                size: 12
                color: Tokens.ink3
                rotation: group.overrides.expanded ? 90 : 0
                Behavior on rotation { SettingsMotion {} }
            }
        }
        SettingsReveal {
            Column {
                objectName: "fields"
                width: parent.width
                visible: group.overrides.expanded

                Rectangle { width: parent.width; height: 0.5; color: Tokens.hairline }
                OverrideField {
                    objectName: "endpoint"
                    title: qsTr("Endpoint")
                    placeholder: group.overrides.defaultEndpoint
                    text: group.overrides.endpoint
                    warning: group.overrides.endpointWarning
                    onEdited: (text) => group.overrides.endpoint = text
                }
                Rectangle { width: parent.width; height: 0.5; color: Tokens.hairline }
                OverrideField {
                    objectName: "transcribeModel"
                    title: qsTr("Transcription model")
                    placeholder: group.overrides.defaultTranscribeModel
                    text: group.overrides.transcribeModel
                    onEdited: (text) => group.overrides.transcribeModel = text
                }
                Rectangle { width: parent.width; height: 0.5; color: Tokens.hairline }
                OverrideField {
                    objectName: "cleanupModel"
                    title: qsTr("Formatting model")
                    placeholder: group.overrides.defaultCleanupModel
                    text: group.overrides.cleanupModel
                    onEdited: (text) => group.overrides.cleanupModel = text
                }
                Text {
                    x: 16
                    width: parent.width - 32
                    bottomPadding: 12
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.ink2
                    text: qsTr("Preview models get renamed — override one here if it starts to 404. Leave blank for the defaults; every edit saves as you type.")
                }
            }
        }
    }
}
