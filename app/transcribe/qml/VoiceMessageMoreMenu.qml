import QtQuick
import Qt.labs.platform as Platform

// The voice-message panel's "More" menu. A window of its own: the 40 languages do not fit the
// card.
Platform.Menu {
    id: moreMenu
    required property var view
    Platform.Menu {
        id: translateMenu
        title: "Translate to"
        Instantiator {
            model: view.panel ? view.panel.languageChoices : []
            delegate: Platform.MenuItem {
                required property var modelData
                text: modelData.name
                onTriggered: view.panel.translate("", modelData.tag)
            }
            onObjectAdded: (index, object) => translateMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => translateMenu.removeItem(object)
        }
    }
    Platform.MenuItem {
        visible: view.panel ? view.panel.translationToggleShown : false
        text: view.panel ? view.panel.translationToggleTitle : ""
        onTriggered: view.panel.toggleTranslation()
    }
    Platform.MenuItem {
        text: "Summarize"
        enabled: view.ready
        onTriggered: view.panel.summarize()
    }
    Platform.MenuSeparator { }
    Platform.Menu {
        id: replyMenu
        title: "Reply in"
        Platform.MenuItem {
            text: "The message's language"
            onTriggered: view.panel.setReplyLanguage("")
        }
        Instantiator {
            model: view.panel ? view.panel.languageChoices : []
            delegate: Platform.MenuItem {
                required property var modelData
                text: modelData.name
                onTriggered: view.panel.setReplyLanguage(modelData.tag)
            }
            onObjectAdded: (index, object) => replyMenu.insertItem(index + 1, object)
            onObjectRemoved: (index, object) => replyMenu.removeItem(object)
        }
    }
    Platform.MenuSeparator { }
    Platform.MenuItem {
        text: "Copy transcript"
        enabled: view.ready
        onTriggered: view.panel.copyTranscript()
    }
    Platform.MenuItem {
        visible: view.panel ? view.panel.messageCount > 0 : false
        text: "Open in Transcribe"
        onTriggered: view.panel.openFirst()
    }
}
