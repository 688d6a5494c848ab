;; Site defaults of the preferences, as data.
((tolvin:font-size 10)
 (tolvin:show-status-line #t))
