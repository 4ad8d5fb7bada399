import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui
import Lumavert.Settings

// The user's skills: every skill with its switch, a way to add one from a file and the sheet
// that shows one's guide. Names, summaries and guides come from files: plain text everywhere.
Column {
    id: section

    // A SkillsSectionModel.
    property QtObject model
    property bool snapshotMode: false

    spacing: 8

    Item {
        width: parent.width
        height: Math.max(label.implicitHeight, addSkill.implicitHeight)

        SectionLabel {
            id: label
            width: implicitWidth
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Skills")
        }
        QuietButton {
            id: addSkill
            objectName: "addSkill"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            controlSize: "small"
            text: qsTr("Add a skill…")
            contentItem: Row {
                spacing: 4
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "plus"
                    size: 12
                    color: addSkill.labelColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: addSkill.text
                    textFormat: Text.PlainText
                    font: Typography.sized(12, Font.Medium)
                    color: addSkill.labelColor
                }
            }
            onClicked: section.model.addSkill()
        }
    }
    Text {
        objectName: "skillsIntro"
        width: parent.width
        text: qsTr("Guides for kinds of writing. Switched on, a skill shapes Ask and these tools in its apps. Any skill works when you name it: “use my LinkedIn post skill”.")
        textFormat: Text.PlainText
        font: Typography.sized(12, Font.Normal)
        color: Tokens.ink2
        wrapMode: Text.Wrap
    }
    CardBackground {
        objectName: "skillsCard"
        width: parent.width
        padding: 0
        implicitHeight: rows.implicitHeight

        Column {
            id: rows
            width: parent.width

            Repeater {
                model: section.model ? section.model.skills : []
                SkillRow {}
            }
        }
    }
    Text {
        objectName: "skillsProblem"
        visible: section.model !== null && section.model.problem !== ""
        width: parent.width
        text: section.model ? section.model.problem : ""
        textFormat: Text.PlainText
        font: Typography.sized(12, Font.Normal)
        color: Tokens.danger
        wrapMode: Text.Wrap
    }

    component SkillRow: Item {
        id: row

        required property string skillId
        required property string skillName
        required property string summary
        required property string badgeLabel
        required property bool removable
        required property int index
        readonly property bool on: section.model !== null
            && section.model.enabledIds.indexOf(skillId) >= 0

        objectName: "skillRow-" + skillId
        width: parent ? parent.width : 0
        height: Math.max(texts.implicitHeight, controls.height) + 24
        Accessible.role: Accessible.ListItem
        Accessible.name: skillName

        Rectangle {
            objectName: "divider"
            visible: row.index > 0
            width: parent.width
            height: 0.5
            color: Tokens.hairline
        }
        Column {
            id: texts
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 32 - controls.width - 12
            spacing: 2

            Row {
                width: parent.width
                spacing: 4

                Text {
                    id: name
                    objectName: "skillName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 4 : 0))
                    text: row.skillName
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.DemiBold)
                    color: Tokens.ink
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: badge
                    objectName: "badge"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.badgeLabel !== ""
                    width: badgeText.implicitWidth + 12
                    height: badgeText.implicitHeight + 2
                    radius: height / 2
                    color: Tokens.primaryContainer

                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: row.badgeLabel
                        textFormat: Text.PlainText
                        font: Typography.sized(12, Font.Normal)
                        color: Tokens.onPrimaryContainer
                    }
                }
            }
            Text {
                objectName: "skillSummary"
                visible: row.summary !== ""
                width: parent.width
                text: row.summary
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink2
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: function(mouse) { menu.popup(row, mouse.x, mouse.y) }
        }
        Row {
            id: controls
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            QuietButton {
                objectName: "viewSkill"
                anchors.verticalCenter: parent.verticalCenter
                controlSize: "small"
                text: qsTr("View")
                Accessible.name: qsTr("View %1").arg(row.skillName)
                onClicked: section.model.view(row.skillId)
            }
            SnapshotSwitch {
                objectName: "snapshotSwitch"
                anchors.verticalCenter: parent.verticalCenter
                visible: section.snapshotMode
                isOn: row.on
            }
            SettingsSwitch {
                objectName: "skillSwitch"
                anchors.verticalCenter: parent.verticalCenter
                visible: !section.snapshotMode
                checked: row.on
                Accessible.name: row.skillName
                onToggled: {
                    const on = checked
                    // The switch shows what the defaults hold after the write.
                    checked = Qt.binding(function() { return row.on })
                    section.model.setEnabled(row.skillId, on)
                }
            }
        }
        ShellMenu {
            id: menu
            objectName: "skillMenu"

            ShellMenuItem {
                text: qsTr("View")
                onTriggered: section.model.view(row.skillId)
            }
            ShellMenuItem {
                id: remove
                objectName: "removeSkill"
                visible: row.removable
                height: visible ? implicitHeight : 0
                text: qsTr("Remove")
                contentItem: Text {
                    leftPadding: 0
                    verticalAlignment: Text.AlignVCenter
                    text: remove.text
                    textFormat: Text.PlainText
                    font: Typography.callout
                    color: Tokens.danger
                }
                // After the menu has closed: the removal takes this row away.
                onTriggered: {
                    const model = section.model
                    const id = row.skillId
                    Qt.callLater(function() { model.removeSkill(id) })
                }
            }
        }
    }
}
