# Lays national borders into the CQ-zone rings of src/awards/award_map_cq.inc:
# for each pair of zones whose boundary follows the border of two countries
# (or two US states), the stretch between two vertices of both rings is replaced
# by that border, taken from the vertices the two Natural Earth polygons share,
# simplified (Douglas-Peucker, 0.08 degrees) and rounded to 0.01 degrees. Both
# rings get the same points, so the zones keep sharing their boundary.
# Run by hand, after tools/geo/confini_esporta.R in the same folder:
#   python3 zone_cq_confini.py award_map_cq.inc - nuovo.inc
# (the second argument "-" takes the border list below).
import re,sys,math
def carica(f):
    d={}
    for l in open(f):
        n,c=l.rstrip('\n').split('\t')
        pts=[tuple(float(v) for v in x.split(',')) for x in c.split()]
        d.setdefault(n,[]).append(pts)
    return d
P=carica('paesi.txt'); S=carica('stati.txt')
def catena(A,B):
    # longest run of A's ring vertices shared with B, in A's order
    vb=set(p for r in B for p in r)
    best=[]
    for r in A:
        n=len(r); flags=[p in vb for p in r]
        if all(flags): continue
        start=flags.index(False)
        run=[]
        for k in range(1,n+1):
            i=(start+k)%n
            if flags[i]: run.append(r[i])
            else:
                if len(run)>len(best): best=run
                run=[]
        if len(run)>len(best): best=run
    return best
def dp(pts,tol):
    if len(pts)<3: return pts
    a,b=pts[0],pts[-1]
    dx,dy=b[0]-a[0],b[1]-a[1]; L=math.hypot(dx,dy) or 1e-12
    dmax,im=0,0
    for i in range(1,len(pts)-1):
        d=abs(dy*(pts[i][0]-a[0])-dx*(pts[i][1]-a[1]))/L
        if d>dmax: dmax,im=d,i
    if dmax<=tol: return [a,b]
    return dp(pts[:im+1],tol)[:-1]+dp(pts[im:],tol)
def fmt(v):
    s=('%.2f'%v).rstrip('0').rstrip('.')
    return '0' if s=='-0' else s
src=open(sys.argv[1]).read()
def anello(z):
    m=re.search(r'^\{%d, (-?[\d.]+), (-?[\d.]+), \{([^}]*)\}\},$'%z,src,re.M)
    nums=[float(x) for x in m.group(3).split(',')]
    return m, list(zip(nums[0::2],nums[1::2]))
def scrivi(z,ring):
    global src
    m,_=anello(z)
    testo=', '.join(fmt(x)+','+fmt(y) for x,y in ring)
    src=src[:m.start(3)]+testo+src[m.end(3):]
def vicino(ch,p):
    return min(range(len(ch)),key=lambda i:(ch[i][0]-p[0])**2+(ch[i][1]-p[1])**2)
def sostituisci(z,e1,e2,pezzo):
    # ring of z: replace what lies between vertices e1 and e2 (in ring order, either way round) by pezzo (from e1 to e2)
    _,r=anello(z)
    i1=r.index(e1); i2=r.index(e2); n=len(r)
    if (i2-i1)%n <= (i1-i2)%n:
        # forward e1 -> e2
        k=(i1+1)%n; out=[]
        # keep ring from e2 round to e1
        j=i2; keep=[]
        while True:
            keep.append(r[j])
            if j==i1: break
            j=(j+1)%n
        nuovo=keep+pezzo  # keep ends with e1, then pezzo (without e1, e2), then wrap to e2
    else:
        j=i1; keep=[]
        while True:
            keep.append(r[j])
            if j==i2: break
            j=(j+1)%n
        nuovo=keep+list(reversed(pezzo))
    scrivi(z,nuovo)
def confine(za,zb,e1,e2,A,B,tol=0.08,fonte=P):
    ch=catena(fonte[A],fonte[B])
    assert len(ch)>5,(A,B,len(ch))
    i1,i2=vicino(ch,e1),vicino(ch,e2)
    pezzo=ch[i1:i2+1] if i1<=i2 else list(reversed(ch[i2:i1+1]))
    pezzo=dp(pezzo,tol)[1:-1]
    pezzo=[(round(x,2),round(y,2)) for x,y in pezzo]
    sostituisci(za,e1,e2,pezzo)
    sostituisci(zb,e1,e2,pezzo)
    print(za,zb,A,B,'chain',len(ch),'added',len(pezzo),file=sys.stderr)
LAVORI = r"""
J=[
 (12,13,(-68,-23),(-68.5,-52.3),'CHL','ARG',P),
 (3,4,(-114,49),(-111,45),'ID','MT',S),
 (6,7,(-91,17.8),(-92,14.5),'MEX','GTM',P),
 (4,6,(-106.5,31.8),(-97,26),'USA','MEX',P),
 (4,6,(-109,31.3),(-106.5,31.8),'USA','MEX',P),
 (3,6,(-109,31.3),(-114.8,32.5),'USA','MEX',P),
 (21,22,(75,32.5),(68,23.8),'PAK','IND',P),
 (22,23,(80.5,30.5),(88,27.9),'NPL','CHN',P),
 (23,24,(119.9,46.7),(105,41),'MNG','CHN',P),
 (24,26,(98.5,28),(101,21.2),'CHN','MMR',P),
 (24,26,(101,21.2),(103,22.5),'CHN','LAO',P),
 (24,26,(103,22.5),(108,21.5),'CHN','VNM',P),
 (9,10,(-70,-4),(-75,-0.5),'COL','PER',P),
 (9,10,(-75,-0.5),(-79,1.3),'COL','ECU',P),
 (9,11,(-67,1.2),(-70,-4),'BRA','COL',P),
 (10,11,(-70,-4),(-70,-10),'BRA','PER',P),
 (10,11,(-70,-10),(-58,-20),'BRA','BOL',P),
 (10,11,(-58,-20),(-62,-22),'BOL','PRY',P),
 (11,13,(-62,-22),(-58,-27),'PRY','ARG',P),
 (33,34,(11.5,33),(10,30),'TUN','LBY',P),
 (33,34,(10,30),(12,23.5),'DZA','LBY',P),
 (33,35,(12,23.5),(4,19),'DZA','NER',P),
 (33,35,(4,19),(-4.8,25),'DZA','MLI',P),
 (35,36,(15.5,20),(13.5,14),'NER','TCD',P),
 (35,36,(14,12),(8.5,4.5),'NGA','CMR',P),
 (37,38,(30.3,-15.6),(31,-22.4),'MOZ','ZWE',P),
 (37,38,(31,-22.4),(32,-26.8),'MOZ','ZAF',P),
 (36,38,(11.7,-17.3),(20,-17.9),'AGO','NAM',P),
 (36,38,(25,-17.8),(30.3,-15.6),'ZMB','ZWE',P),
 (14,15,(14,54),(15,51),'DEU','POL',P),
 (14,15,(15,51),(13,48.5),'DEU','CZE',P),
 (14,15,(13,48.5),(10,47),'DEU','AUT',P),
 (14,15,(10,47),(7,45.9),'CHE','ITA',P),
 (14,15,(7,45.9),(7.5,43.8),'FRA','ITA',P),
 (15,16,(26.5,55.5),(24,54),'LTU','BLR',P),
 (15,16,(24,54),(23.5,52),'POL','BLR',P),
 (15,16,(23.5,52),(22.5,48.5),'POL','UKR',P),
 (17,23,(87.5,49.2),(80,42.2),'KAZ','CHN',P),
 (17,23,(80,42.2),(75,40.5),'KGZ','CHN',P),
 (17,21,(54,37.3),(61,36.6),'IRN','TKM',P),
 (20,21,(41,34.5),(42.3,37),'SYR','IRQ',P),
 (20,21,(42.3,37),(44.8,37.2),'TUR','IRQ',P),
 (20,21,(44.8,37.2),(44.5,39.5),'TUR','IRN',P),
]
for za,zb,e1,e2,A,B,f in J:
    try:
        confine(za,zb,e1,e2,A,B,fonte=f)
    except Exception as ex:
        print('SKIP',za,zb,A,B,repr(ex)[:80],file=sys.stderr)
"""
exec(open(sys.argv[2]).read() if sys.argv[2] != "-" else LAVORI)
open(sys.argv[3], 'w').write(src)
