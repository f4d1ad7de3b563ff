* Fixture for the readers
*Dat-Hr is one token here
* dat-hr differs in case
*
* at segment 2 of water layer with midpoint at x = 15.000 m
*      Dat-Hr         Time       Mtot       Mdis       Mss      Mmac      Msed     Mdsed     Msorb
*                      (d)        (g)        (g)       (g)       (g)       (g)       (g)       (g)
*
*  (per metre of water course)
05-Jan-1981-13h00  0.54167  9.9  0.002  0.005  0.006  9.9  0.008  0.009

* end
