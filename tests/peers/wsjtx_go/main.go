// A logger's side of the WSJT-X UDP protocol, built on an independent
// library: it listens on 127.0.0.1:<port>, prints every message it parses as
// one JSON line on standard output, and answers each Decode with the
// library's Reply built from that decode, sent back to the decode's sender.
// It prints "READY <port>" once bound and ends when standard input closes.
package main

import (
	"bufio"
	"encoding/json"
	"fmt"
	"net"
	"os"
	"strconv"

	wsjtx "github.com/k0swe/wsjtx-go"
)

func emit(kind string, v interface{}) {
	b, err := json.Marshal(map[string]interface{}{"kind": kind, "msg": v})
	if err != nil {
		fmt.Printf("{\"kind\":\"error\",\"msg\":%q}\n", err.Error())
		return
	}
	fmt.Println(string(b))
}

func main() {
	port, _ := strconv.Atoi(os.Args[1])
	server, err := wsjtx.MakeServerGiven(net.ParseIP("127.0.0.1"), uint(port))
	if err != nil {
		fmt.Println("ERROR", err)
		os.Exit(1)
	}
	fmt.Printf("READY %d\n", server.LocalAddr().(*net.UDPAddr).Port)
	msgs := make(chan interface{}, 64)
	errs := make(chan error, 64)
	go server.ListenToWsjtx(msgs, errs)
	go func() {
		r := bufio.NewReader(os.Stdin)
		for {
			if _, err := r.ReadByte(); err != nil {
				os.Exit(0)
			}
		}
	}()
	for {
		select {
		case m, ok := <-msgs:
			if !ok {
				return
			}
			switch v := m.(type) {
			case wsjtx.StatusMessage:
				emit("status", v)
			case wsjtx.DecodeMessage:
				emit("decode", v)
				rep := wsjtx.ReplyMessage{Id: v.Id, Time: v.Time, Snr: v.Snr, DeltaTimeSec: v.DeltaTimeSec,
					DeltaFrequencyHz: v.DeltaFrequencyHz, Mode: v.Mode, Message: v.Message}
				if err := server.Reply(rep); err != nil {
					emit("error", err.Error())
				}
			case wsjtx.QsoLoggedMessage:
				emit("logged", v)
			default:
				emit("other", v)
			}
		case e, ok := <-errs:
			if !ok {
				return
			}
			emit("error", e.Error())
		}
	}
}
