import QtQuick
import Lumavert.Ui

// The quick draft's menu of recent drafts, with a new draft and the Drafts page. Loaded by URL
// on its first opening, so that the menu's styled controls stay out of the panel's first show.
ShellMenu {
    id: menu

    // DraftsModel and QuickDraftController.
    property var model
    property var controller

    objectName: "recentMenu"

    ShellMenuItem {
        enabled: false
        text: "Recent drafts"
    }
    Repeater {
        model: menu.model
        ShellMenuItem {
            required property int index
            required property string draftId
            required property string title
            required property bool pinned
            objectName: "recentDraft_" + index
            visible: index < 8
            height: visible ? implicitHeight : 0
            text: (pinned ? "📌 " : "") + title
            onTriggered: menu.model.select(draftId)
        }
    }
    ShellMenuItem {
        text: "New draft"
        onTriggered: menu.model.newDraft()
    }
    ShellMenuItem {
        text: "All drafts"
        onTriggered: menu.controller.openDrafts()
    }
}
