;; The standard menus of a framework frame, in order, as data: the
;; build writes standard-menus.ss from it (gen-standard-menus.ss).
;;
;;   (menu NAME LABEL [(on-demand PROC)] ENTRY ...)
;;   ENTRY = (item NAME BASE SUFFIX SHORTCUT HELP DEFAULT [STRING])
;;         | (separator NAME)
;;
;; An item's method is NAME-menu:ITEM; DEFAULT is its value in
;; standard-menus% (#f: the item is absent) and is evaluated in the
;; frame's class, where `this' is the frame. SHORTCUT is the Ctrl letter
;; (used only while framework:menu-bindings is true) or #f. A separator is
;; added by the method NAME-menu:NAME whether or not its neighbours are.
;; STRING (default "") is the value of the item's string method, which
;; the label shows between BASE and SUFFIX; PROC brings a menu's items
;; up to date before the menu is shown.
((menu file "&File"
   (item new "&New" "" #\n "Open a new file"
         (lambda (item evt) (handler:edit-file #f) #t))
   (item open "&Open" "..." #\o "Open a file from disk"
         (lambda (item evt) (handler:open-file) #t))
   (item revert "&Revert" "" #f "Revert this file to the copy on disk" #f)
   (item save "&Save" "" #\s "Save this file" #f)
   (item save-as "Save" " &As..." #f "Prompt for a filename and save this file" #f)
   (separator between-save-as-and-print)
   (item print "&Print" "..." #\p "Print this file" #f)
   (separator between-print-and-close)
   (item close "&Close" "" #\w "Close this window"
         (lambda (item evt) (when (send this can-close?) (send this on-close) (send this show #f)) #t))
   (item quit "E&xit" "" #\q "Close every window and exit"
         (lambda (item evt) (parameterize ([exit:frame-exiting this]) (exit:exit)))))
 (menu edit "&Edit" (on-demand (lambda (item) (edit-menu:enable item this)))
   (item undo "&Undo" "" #\z "Undo the most recent action" (edit-menu:operation this 'undo))
   (item redo "&Redo" "" #\y "Redo the most recent undo" (edit-menu:operation this 'redo))
   (separator between-redo-and-cut)
   (item cut "Cu&t" "" #\x "Cut the selection" (edit-menu:operation this 'cut))
   (item copy "&Copy" "" #\c "Copy the selection" (edit-menu:operation this 'copy))
   (item paste "&Paste" "" #\v "Paste the most recently copied text" (edit-menu:operation this 'paste))
   (item clear "&Delete" "" #f "Delete the selection without copying it" (edit-menu:operation this 'clear))
   (item select-all "Select A&ll" "" #\a "Select everything" (edit-menu:operation this 'select-all))
   (separator between-select-all-and-find)
   (item find "Find" "..." #\f "Search for a string in the window" #f)
   (item find-again "Find Again" "" #\g "Search for the same string as before" #f)
   (item replace-and-find-again "Replace && Find Again" "" #\h
         "Replace the current text and search for the same string as before" #f)
   (separator between-replace-and-find-again-and-preferences)
   (item preferences "Preferences..." "" #f "Configure the preferences"
         (lambda (item evt) (preferences:show-dialog) #t)))
 (menu help "&Help"
   (item about "About " "..." #f "Learn something about this application" #f
         (application:current-app-name))))
