; port?: an input or an output port
(define port? (#%lambda (x) (#%if (#%input-port? x) #t (#%output-port? x))))
