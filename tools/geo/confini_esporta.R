# Writes paesi.txt and stati.txt (one ring a line: code, tab, lon,lat pairs) from
# Natural Earth's 1:50m countries and states as Debian's r-cran-rnaturalearthdata
# ships them, for tools/geo/zone_cq_confini.py. Run by hand in a scratch folder:
#   Rscript tools/geo/confini_esporta.R
suppressMessages(library(sp))
env <- new.env()
data("countries50", package = "rnaturalearthdata", envir = env)
data("states50", package = "rnaturalearthdata", envir = env)
scrivi <- function(sp, campo, file) {
  con <- file(file, "w")
  for (i in seq_len(nrow(sp))) {
    nome <- as.character(sp[[campo]][i])
    for (p in sp@polygons[[i]]@Polygons) {
      m <- p@coords
      cat(nome, "\t", paste(sprintf("%.4f,%.4f", m[,1], m[,2]), collapse=" "), "\n", file=con, sep="")
    }
  }
  close(con)
}
scrivi(env$countries50, "adm0_a3", "paesi.txt")
u <- env$states50[!is.na(env$states50$iso_a2) & env$states50$iso_a2 %in% c("US","CA","MX"), ]
scrivi(u, "postal", "stati.txt")
