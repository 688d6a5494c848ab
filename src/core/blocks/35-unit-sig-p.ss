; unit/sig?, unit-with-signature->unit, unit/sig->unit
(#%define-values (unit/sig? unit-with-signature->unit unit/sig->unit)
  (#%values #%unit-with-signature? #%unit-with-signature-unit #%unit-with-signature-unit))
